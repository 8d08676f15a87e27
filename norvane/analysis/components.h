// The connected components of a graph, edges read without their direction.
#pragma once

#include <climits>
#include <vector>

namespace nrv {

class Graph;

namespace analysis {

struct Components {
  /// By node id: the lowest node id of the node's component (an id no node has: itself).
  std::vector<unsigned> root;
  /// By node id: the number of nodes of the component whose root it is, else 0.
  std::vector<unsigned> size;
  unsigned count = 0;
  /// The root of the largest component, the first met in node order among equals; UINT_MAX for
  /// an empty graph.
  unsigned largest = UINT_MAX;
};

/// Union-find over the edges, so time and memory follow the nodes and edges.
Components connectedComponents(const Graph& g);

}  // namespace analysis
}  // namespace nrv
