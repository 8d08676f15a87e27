// The graph of one level of the multilevel layout: adjacency, desired edge lengths, masses.
#ifndef NORVANE_LAYOUT_FM3_LEVELGRAPH_H
#define NORVANE_LAYOUT_FM3_LEVELGRAPH_H

#include <utility>
#include <vector>

namespace nrv {
namespace fm3 {

/// An undirected simple graph in adjacency arrays: the neighbours of v are
/// target[offset[v]] .. target[offset[v + 1] - 1], each edge listed at both ends with the same
/// desired length. Masses count the nodes of the input graph that a node stands for.
struct LevelGraph {
  std::vector<unsigned> offset{0};
  std::vector<unsigned> target;
  std::vector<double> length;
  std::vector<double> mass;

  unsigned numberOfNodes() const { return static_cast<unsigned>(offset.size() - 1); }
  unsigned numberOfEdges() const { return static_cast<unsigned>(target.size() / 2); }

  /// The graph on nodes 0 .. n-1 with the given edges of length `edgeLength` and mass 1 per
  /// node; self-loops are dropped and parallel edges merged. Endpoints must be below n.
  static LevelGraph fromEdges(unsigned n, const std::vector<std::pair<unsigned, unsigned>>& edges,
                              double edgeLength);
};

class Workers;

/// Renumbers g so that new node i is old node order[i] (order is a permutation of the nodes);
/// each node keeps its neighbours in their order. Returns the new number of each old node.
/// Works on the caller's threads when workers is not null.
std::vector<unsigned> renumber(LevelGraph& g, const std::vector<unsigned>& order,
                               const Workers* workers);

}  // namespace fm3
}  // namespace nrv

#endif
