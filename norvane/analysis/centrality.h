// Centrality of the nodes of a network.
#pragma once

#include <memory>

namespace nrv {

class Graph;

namespace analysis {

inline constexpr const char kPageRankProperty[] = "pagerank";
inline constexpr const char kBetweennessProperty[] = "betweenness";

/// Sets double "pagerank" on every node (damping 0.85, edges weighing their "weight"; the
/// values sum to 1). It runs on the calling thread.
void computePageRank(Graph& g);

/// computePageRank() on a thread of its own, of the graph as it is when this is made, for a
/// caller with other work meanwhile (PageRank uses one core). Until store() the caller may
/// change the graph's properties but not its nodes, and must run no other igraph-based analysis
/// (Louvain, the adapter's functions). The values are those computePageRank() would set.
class PageRankAside {
 public:
  explicit PageRankAside(const Graph& g);
  ~PageRankAside();  // waits for the thread
  PageRankAside(const PageRankAside&) = delete;
  PageRankAside& operator=(const PageRankAside&) = delete;

  /// Waits for the values and sets them as "pagerank"; a failure is thrown here.
  void store(Graph& g);

 private:
  struct Job;
  std::unique_ptr<Job> job_;
};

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
