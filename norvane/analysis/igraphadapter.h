// The one door to the igraph library: a graph of ours in, one value per node out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nrv {

class Graph;

namespace analysis {

// Every function reads `g` as undirected, with the edge weights of its double or int "weight"
// property (1 without one), and returns one value per node of g.nodes(), in that order. A failure
// inside igraph leaves as std::runtime_error.

/// A community of each node, numbered from 0 in no particular order, and the modularity of that
/// partition at the resolution it was searched with.
struct Partition {
  std::vector<long> membership;
  double modularity = 0;
};

/// Louvain from one start; the same result for the same graph and seed. A resolution that is not
/// a positive finite number is std::invalid_argument; weights that add up past the largest
/// double are std::runtime_error.
Partition louvain(const Graph& g, double resolution, unsigned long seed);

/// PageRank with weights; the values sum to 1.
std::vector<double> pageRank(const Graph& g, double damping);

/// The links of a graph as the functions here read it, apart from the graph, so that one of
/// them can run on another thread while the graph changes. igraph keeps its state in globals:
/// no two calls into this file may run at once.
struct LinkList {
  size_t nodes = 0;
  std::vector<int64_t> ends;    ///< two positions in g.nodes() per edge
  std::vector<double> weights;  ///< by edge
};
LinkList linkListOf(const Graph& g);
std::vector<double> pageRank(const LinkList& links, double damping);

/// Betweenness over unweighted shortest paths, each unordered pair of nodes counted once. With
/// `sources` empty it is exact; otherwise only paths from those nodes (positions in g.nodes())
/// are followed and the result is scaled up to estimate the exact value.
std::vector<double> betweenness(const Graph& g, const std::vector<unsigned>& sources);

}  // namespace analysis
}  // namespace nrv
