// Positions, link widths and the view of drawings.
#include "norvane/io/drawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/io/drawingview.h"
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

std::vector<double> relativeWeights(const Graph& g) {
  std::vector<double> weight = edgeWeights(g);
  double heaviest = 0;
  for (edge e : g.edges()) heaviest = std::max(heaviest, weight[e.id]);
  if (heaviest <= 1) return {};
  for (edge e : g.edges())
    weight[e.id] = std::log1p(std::max(0.0, weight[e.id])) / std::log1p(heaviest);
  return weight;
}

std::string DrawingView::label(const Graph& g, node n) const {
  if (!labels.empty()) return labels[n.id];
  const auto* label = findProperty<StringProperty>(g, "viewLabel");
  return label ? label->getNodeValue(n) : std::string();
}

std::vector<double> DrawingView::sizeValues(const Graph& g) const {
  if (!sizes.empty()) return sizes;
  std::vector<double> values(g.nodeIdBound(), 0);
  for (node n : g.nodes()) values[n.id] = g.deg(n);
  return values;
}

}  // namespace nrv
