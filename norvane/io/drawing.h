// What the drawings of a graph (pictures and the map) share: where nodes go and how a link's
// weight shows.
#pragma once

#include <vector>

namespace nrv {

class Graph;
class LayoutProperty;

/// Fills `out` with the graph's "viewLayout" when it has positions; otherwise lays the graph out
/// with FM3Layout::kName into `out` alone (the graph is not changed), or puts the nodes on a circle
/// when no layout algorithm is registered.
void drawingPositions(const Graph& graph, LayoutProperty& out);

/// Each link's weight against the heaviest, from 0 to 1 on a logarithmic scale, by edge id; empty
/// when no link weighs more than 1, so that all are drawn alike. Drawings turn it into widths of
/// their own range.
std::vector<double> relativeWeights(const Graph& graph);

}  // namespace nrv
