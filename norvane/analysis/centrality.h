// Centrality of the nodes of a network.
#pragma once

namespace nrv {

class Graph;

namespace analysis {

/// Sets double "pagerank" on every node (damping 0.85, edges weighing their "weight"; the
/// values sum to 1).
void computePageRank(Graph& g);

struct BetweennessOptions {
  /// Up to this many nodes betweenness is exact; past it, estimated from `samples` sources
  /// drawn at random (with `seed`), or skipped when `samples` is 0.
  unsigned exactLimit = 50000;
  unsigned samples = 100;
  unsigned long seed = 1;
};

/// What computeBetweenness() did.
enum class Betweenness { Exact, Sampled, Skipped };

/// Sets double "betweenness" on every node: the number of shortest paths between other pairs
/// of nodes through it (unweighted paths, each pair once, shared among equal paths). Nothing is
/// set when skipped.
Betweenness computeBetweenness(Graph& g, const BetweennessOptions& options = {});

}  // namespace analysis
}  // namespace nrv
