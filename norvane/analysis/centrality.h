// Centrality of the nodes of a network.
#pragma once

namespace nrv {

class Graph;

namespace analysis {

inline constexpr const char kPageRankProperty[] = "pagerank";
inline constexpr const char kBetweennessProperty[] = "betweenness";

/// Sets double "pagerank" on every node (damping 0.85, edges weighing their "weight"; the
/// values sum to 1). It runs on the calling thread.
void computePageRank(Graph& g);

/// Exact betweenness costs one search of the whole graph per node, nodes x edges steps; past
/// either limit it is estimated from paths out of sources drawn at random instead: as many as
/// the work limit allows, at least `minSamples` (all nodes when there are fewer). With
/// `minSamples` 0 it is skipped past the limits.
struct BetweennessOptions {
  unsigned exactLimit = 50000;
  double workLimit = 2e8;
  unsigned minSamples = 100;
  unsigned long seed = 1;
  /// Threads the searches are shared among; 0: every core the process may use. The values do
  /// not depend on it, bit for bit.
  unsigned threads = 0;
};

/// What computeBetweenness() did.
struct BetweennessRun {
  enum Kind { Exact, Sampled, Skipped } kind;
  unsigned sources;  ///< the nodes whose paths were followed
};

/// Sets double "betweenness" on every node: the number of shortest paths between other pairs
/// of nodes through it (unweighted paths, each pair once, shared among equal paths). Nothing is
/// set when skipped.
BetweennessRun computeBetweenness(Graph& g, const BetweennessOptions& options = {});

}  // namespace analysis
}  // namespace nrv
