// PageRank and betweenness through the igraph adapter.
#include "norvane/analysis/centrality.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "norvane/analysis/igraphadapter.h"
#include "norvane/graph/graph.h"

namespace nrv {
namespace analysis {
namespace {

void store(Graph& g, const char* name, const std::vector<double>& values) {
  auto* p = g.getProperty<DoubleProperty>(name);
  const std::vector<node>& nodes = g.nodes();
  for (size_t k = 0; k < nodes.size() && k < values.size(); ++k)
    p->setNodeValue(nodes[k], values[k]);
}

}  // namespace

void computePageRank(Graph& g) { store(g, kPageRankProperty, pageRank(g, 0.85)); }

BetweennessRun computeBetweenness(Graph& g, const BetweennessOptions& options) {
  const unsigned n = g.numberOfNodes();
  const double work = static_cast<double>(n) * std::max(1u, g.numberOfEdges());
  if (n <= options.exactLimit && work <= options.workLimit) {
    store(g, kBetweennessProperty, betweenness(g, {}));
    return {BetweennessRun::Exact, n};
  }
  if (options.minSamples == 0) return {BetweennessRun::Skipped, 0};
  const double affordable = options.workLimit / std::max(1u, g.numberOfEdges());
  const unsigned k =
      static_cast<unsigned>(std::min<double>(n, std::max<double>(options.minSamples, affordable)));
  std::vector<unsigned> all(n);
  std::iota(all.begin(), all.end(), 0u);
  std::mt19937_64 random(options.seed);
  // A partial shuffle: the first k are a uniform sample without repeats.
  for (unsigned i = 0; i < k; ++i) {
    std::uniform_int_distribution<unsigned> pick(i, n - 1);
    std::swap(all[i], all[pick(random)]);
  }
  all.resize(k);
  std::sort(all.begin(), all.end());
  store(g, kBetweennessProperty, betweenness(g, all));
  return {BetweennessRun::Sampled, k};
}

}  // namespace analysis
}  // namespace nrv
