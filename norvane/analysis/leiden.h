// Leiden on the modularity objective: seeded starts at once on threads, all reading one graph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nrv {

class Graph;

namespace analysis {

/// An undirected weighted graph with dense node ids, each link listed at both of its ends; a
/// node's self-loops are kept apart from its neighbours.
struct LinkGraph {
  std::vector<uint64_t> offsets;  ///< size() + 1 entries into targets and weights
  std::vector<uint32_t> targets;
  std::vector<double> weights;
  std::vector<double> loops;     ///< total self-loop weight of each node
  std::vector<double> strength;  ///< weighted degree, self-loops counted twice
  double totalWeight = 0;        ///< of every link, self-loops included, each once

  size_t size() const { return loops.size(); }
};

/// `g` read as undirected: node k is g.nodes()[k]; links weigh their double or int "weight"
/// (1 without one). Weights that add up past the largest double are std::runtime_error.
LinkGraph linkGraphOf(const Graph& g);

/// Modularity of a partition (labels below membership.size()) at `resolution`, summed in node
/// order; 0 without links.
double modularity(const LinkGraph& g, const std::vector<uint32_t>& membership, double resolution);

/// std::invalid_argument unless `resolution` is a positive finite number.
void checkResolution(double resolution);

struct LeidenResult {
  std::vector<uint32_t> membership;  ///< dense from 0
  double modularity = 0;
};

/// The best of `starts` Leiden starts (the first best wins), their seeds drawn from `seed` by
/// mt19937_64; each moves on until an iteration gains less than a thousandth of its modularity,
/// at most 10 iterations. `threads` starts run at once; the result does not depend on it. A
/// resolution that is not a positive finite number is std::invalid_argument. Takes `g` to free it
/// once the starts have their own copy, in an order that keeps linked nodes near each other.
LeidenResult leiden(LinkGraph g, double resolution, uint64_t seed, unsigned starts = 10,
                    unsigned threads = 1);

}  // namespace analysis
}  // namespace nrv
