// The VOSviewer map and network files.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/io/drawingview.h"
#include "norvane/io/escape.h"
#include "norvane/io/export.h"
#include "norvane/io/numbertext.h"

namespace nrv {
namespace {

// Tab-separated fields on one line; a label with a quote is quoted, its quotes doubled, as
// spreadsheet-style readers expect.
std::string vosLabel(const std::string& s) {
  std::string text = io::oneLineText(s);
  if (text.find('"') == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

void flushIfFull(std::string& buf, std::ostream& out) {
  if (buf.size() < (1u << 20)) return;
  out << buf;
  buf.clear();
}

}  // namespace

void writeVosviewer(const Graph& g, std::ostream& map, std::ostream& network,
                    const DrawingView& view) {
  const auto* label = findProperty<StringProperty>(g, "viewLabel");
  const auto* layout = findProperty<LayoutProperty>(g, "viewLayout");
  const auto* community = findProperty<IntegerProperty>(g, "community");
  const std::vector<double> weight = edgeWeights(g);

  // Ids from 1 in node order; links and strengths summed over the edges first.
  std::vector<unsigned> number(g.nodeIdBound(), 0), links(g.nodeIdBound(), 0);
  std::vector<double> strength(g.nodeIdBound(), 0);
  unsigned next = 0;
  for (node n : g.nodes()) number[n.id] = ++next;
  std::string buf;
  for (edge e : g.edges()) {
    unsigned s = g.source(e).id, t = g.target(e).id;
    const double w = weight[e.id];
    for (unsigned end : {s, t}) {
      ++links[end];
      strength[end] += w;
    }
    buf += std::to_string(number[s]) + "\t" + std::to_string(number[t]) + "\t" + io::weightText(w) +
           "\n";
    flushIfFull(buf, network);
  }
  network << buf;

  // VOSviewer's overlay colours authors by a score; a mean year is the one it suggests.
  const bool years = !view.meanYear.empty();
  buf = "id\tlabel\tx\ty\tcluster\tweight<Links>\tweight<Total link strength>\tweight<Documents>";
  buf += years ? "\tscore<Avg. pub. year>\n" : "\n";
  for (node n : g.nodes()) {
    Coord c = layout ? layout->getNodeValue(n) : Coord();
    // Clusters start at 1 there; a graph without communities is one cluster.
    int cluster = community ? community->getNodeValue(n) : 0;
    buf += std::to_string(number[n.id]) + "\t" +
           vosLabel(label ? label->getNodeValue(n) : std::to_string(n.id)) + "\t" + realText(c.x) +
           "\t" + realText(c.y) + "\t" + std::to_string(cluster > 0 ? cluster : 1) + "\t" +
           std::to_string(links[n.id]) + "\t" + realText(strength[n.id]) + "\t" +
           realText(view.sizes.empty() ? 0.0 : view.sizes[n.id]);
    if (years) buf += "\t" + realText(std::round(view.meanYear[n.id] * 100) / 100);
    buf += "\n";
    flushIfFull(buf, map);
  }
  map << buf;
}

}  // namespace nrv
