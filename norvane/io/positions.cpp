// Positions of a drawing: the graph's own, or a fresh layout.
#include "norvane/io/positions.h"

#include <cmath>
#include <string>

#include "norvane/graph/graph.h"

namespace nrv {

void drawingPositions(const Graph& g, LayoutProperty& out) {
  const auto* layout = dynamic_cast<const LayoutProperty*>(g.getProperty("viewLayout"));
  if (layout && (layout->numberOfNonDefaultValuatedNodes() > 0 || g.numberOfNodes() < 2)) {
    out.copy(*layout);
    return;
  }
  std::string error;
  // The property is not one of the graph's, so the graph itself stays as it is.
  if (const_cast<Graph&>(g).applyPropertyAlgorithm("FM^3 (OGDF)", &out, error)) return;
  // No layout available: a circle still shows every node and edge.
  const auto& nodes = g.nodes();
  double r = 10.0 * static_cast<double>(nodes.size());
  for (size_t k = 0; k < nodes.size(); ++k) {
    double a = 2 * M_PI * static_cast<double>(k) / static_cast<double>(nodes.size());
    out.setNodeValue(
        nodes[k], Coord(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))));
  }
}

}  // namespace nrv
