// Positions, sizes and labels of drawings.
#include "norvane/io/drawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "norvane/graph/graph.h"
#include "norvane/layout/fm3layout.h"

namespace nrv {

void drawingPositions(const Graph& g, LayoutProperty& out) {
  const auto* layout = dynamic_cast<const LayoutProperty*>(g.getProperty("viewLayout"));
  if (layout && (layout->numberOfNonDefaultValuatedNodes() > 0 || g.numberOfNodes() < 2)) {
    out.copy(*layout);
    return;
  }
  std::string error;
  // The property is not one of the graph's, so the graph itself stays as it is.
  if (const_cast<Graph&>(g).applyPropertyAlgorithm(FM3Layout::kName, &out, error)) return;
  // No layout available: a circle still shows every node and edge.
  const auto& nodes = g.nodes();
  double r = 10.0 * static_cast<double>(nodes.size());
  for (size_t k = 0; k < nodes.size(); ++k) {
    double a = 2 * M_PI * static_cast<double>(k) / static_cast<double>(nodes.size());
    out.setNodeValue(
        nodes[k], Coord(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))));
  }
}

namespace {

const StringProperty* text(const Graph& g, const char* name) {
  return dynamic_cast<const StringProperty*>(g.getProperty(name));
}

const std::string& valueOf(const StringProperty* p, node n) {
  static const std::string none;
  return p ? p->getNodeValue(n) : none;
}

std::string withoutBraces(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '{' || s[i + 1] == '}'))
      out += s[++i];
    else if (s[i] != '{' && s[i] != '}')
      out += s[i];
  }
  return out;
}

}  // namespace

bool sizedByPapers(const Graph& g) {
  return dynamic_cast<const IntegerProperty*>(g.getProperty("papers")) != nullptr;
}

std::vector<double> sizeValues(const Graph& g) {
  std::vector<double> values(g.nodeIdBound(), 0);
  const auto* papers = dynamic_cast<const IntegerProperty*>(g.getProperty("papers"));
  for (node n : g.nodes()) values[n.id] = papers ? std::max(0, papers->getNodeValue(n)) : g.deg(n);
  return values;
}

bool isPublication(const Graph& g, node n) {
  return !valueOf(text(g, "key"), n).empty() || !valueOf(text(g, "title"), n).empty();
}

std::string displayLabel(const Graph& g, node n) {
  const std::string& title = valueOf(text(g, "title"), n);
  if (!title.empty()) return withoutBraces(title);
  const std::string& label = valueOf(text(g, "viewLabel"), n);
  return label.empty() ? valueOf(text(g, "name"), n) : label;
}

}  // namespace nrv
