// The Graphviz DOT writer.
#include <cstdio>
#include <ostream>

#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/io/escape.h"
#include "norvane/io/export.h"
#include "norvane/io/numbertext.h"

namespace nrv {

// Streams a graph as Graphviz DOT in one pass: a header chosen by direction, a statement per node,
// then one per edge. Properties and weights are looked up once before the loops, and an attribute
// whose property is null is left out. The view parameter is unnamed because it is there only to
// fit the writer signature of the format table.
void writeDot(const Graph& g, std::ostream& out, const DrawingView&) {
  const auto* color = findProperty<ColorProperty>(g, "viewColor");
  const auto* layout = findProperty<LayoutProperty>(g, "viewLayout");
  const auto* label = findProperty<StringProperty>(g, "viewLabel");
  const bool weighted = hasEdgeWeights(g);
  const std::vector<double> weight = edgeWeights(g);
  const char* arrow = g.isDirected() ? " -> " : " -- ";
  out << (g.isDirected() ? "digraph" : "graph") << " G {\n  node [style=filled];\n";
  char hex[16];
  // Each call overwrites the one buffer, so a result must be streamed before the next call.
  auto colour = [&](const Color& c) {
    std::snprintf(hex, sizeof hex, "\"#%02x%02x%02x%02x\"", c.r, c.g, c.b, c.a);
    return hex;
  };
  for (node n : g.nodes()) {
    // Without a label the node's name, its id, is shown.
    const char* sep = " [";
    out << "  " << n.id;
    if (label) {
      out << sep << "label=" << io::dotQuote(label->getNodeValue(n));
      sep = ", ";
    }
    if (layout) {
      Coord c = layout->getNodeValue(n);
      out << sep << "pos=\"" << realText(c.x) << "," << realText(c.y) << "\"";
      sep = ", ";
    }
    if (color) {
      out << sep << "fillcolor=" << colour(color->getNodeValue(n));
      sep = ", ";
    }
    // A separator that still starts with a space means no attribute opened a bracket, so none is
    // closed.
    out << (sep[0] == ',' ? "];\n" : ";\n");
  }
  for (edge e : g.edges()) {
    out << "  " << g.source(e).id << arrow << g.target(e).id;
    const char* sep = " [";
    if (weighted) {
      out << sep << "weight=" << io::weightText(weight[e.id]);
      sep = ", ";
    }
    if (color) {
      out << sep << "color=" << colour(color->getEdgeValue(e));
      sep = ", ";
    }
    out << (sep[0] == ',' ? "];\n" : ";\n");
  }
  out << "}\n";
}

}  // namespace nrv
