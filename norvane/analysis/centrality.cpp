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

void computePageRank(Graph& g) { store(g, "pagerank", pageRank(g, 0.85)); }

Betweenness computeBetweenness(Graph& g, const BetweennessOptions& options) {
  const unsigned n = g.numberOfNodes();
  if (n <= options.exactLimit) {
    store(g, "betweenness", betweenness(g, {}));
    return Betweenness::Exact;
  }
  if (options.samples == 0) return Betweenness::Skipped;
  std::vector<unsigned> all(n);
  std::iota(all.begin(), all.end(), 0u);
  std::mt19937_64 random(options.seed);
  const unsigned k = std::min(options.samples, n);
  // A partial shuffle: the first k are a uniform sample without repeats.
  for (unsigned i = 0; i < k; ++i) {
    std::uniform_int_distribution<unsigned> pick(i, n - 1);
    std::swap(all[i], all[pick(random)]);
  }
  all.resize(k);
  std::sort(all.begin(), all.end());
  store(g, "betweenness", betweenness(g, all));
  return Betweenness::Sampled;
}

}  // namespace analysis
}  // namespace nrv
