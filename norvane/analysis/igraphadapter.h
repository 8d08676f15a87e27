// The one door to the igraph library: a graph of ours in, one value per node out.
#pragma once

#include <vector>

namespace nrv {

class Graph;

namespace analysis {

// Every function reads `g` as undirected, with the edge weights of its double or int "weight"
// property (1 without one), and returns one value per node of g.nodes(), in that order. A failure
// inside igraph leaves as std::runtime_error.

/// Community of each node, numbered from 0 in no particular order: Leiden on the modularity
/// objective, or Louvain. Results are the same for the same graph and seed.
std::vector<long> leidenModularity(const Graph& g, double resolution, unsigned long seed);
std::vector<long> louvain(const Graph& g, double resolution, unsigned long seed);

/// PageRank with weights; the values sum to 1.
std::vector<double> pageRank(const Graph& g, double damping);

/// Betweenness over unweighted shortest paths, each unordered pair of nodes counted once. With
/// `sources` empty it is exact; otherwise only paths from those nodes (positions in g.nodes())
/// are followed and the result is scaled up to estimate the exact value.
std::vector<double> betweenness(const Graph& g, const std::vector<unsigned>& sources);

}  // namespace analysis
}  // namespace nrv
