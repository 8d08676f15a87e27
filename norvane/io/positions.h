// Node positions for a drawing, taken from the graph or made for it.
#pragma once

namespace nrv {

class Graph;
class LayoutProperty;

/// Fills `out` with the graph's "viewLayout" when it has positions; otherwise lays the graph out
/// with "FM^3 (OGDF)" into `out` alone (the graph is not changed), or puts the nodes on a circle
/// when no layout algorithm is registered.
void drawingPositions(const Graph& graph, LayoutProperty& out);

}  // namespace nrv
