// PageRank through the igraph adapter; betweenness by Brandes' method on every core.
#include "norvane/analysis/centrality.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "machine/cores.h"
#include "norvane/analysis/igraphadapter.h"
#include "norvane/graph/graph.h"
#include "norvane/layout/fm3/parallel.h"

namespace nrv {
namespace analysis {
namespace {

void store(Graph& g, const char* name, const std::vector<double>& values) {
  auto* p = g.getProperty<DoubleProperty>(name);
  const std::vector<node>& nodes = g.nodes();
  for (size_t k = 0; k < nodes.size() && k < values.size(); ++k)
    p->setNodeValue(nodes[k], values[k]);
}

// The neighbours of each node (positions in g.nodes()), both ways for every edge; parallel
// edges stay, so that they count as separate paths.
struct Adjacency {
  explicit Adjacency(const Graph& g) : first(g.numberOfNodes() + 1, 0) {
    const std::vector<node>& nodes = g.nodes();
    std::vector<unsigned> index(g.nodeIdBound(), 0);
    for (unsigned k = 0; k < nodes.size(); ++k) index[nodes[k].id] = k;
    std::vector<std::pair<unsigned, unsigned>> ends;
    ends.reserve(g.numberOfEdges());
    for (edge e : g.edges()) {
      const unsigned a = index[g.source(e).id], b = index[g.target(e).id];
      if (a == b) continue;  // a loop lies on no shortest path
      ends.emplace_back(a, b);
      ++first[a + 1];
      ++first[b + 1];
    }
    std::partial_sum(first.begin(), first.end(), first.begin());
    neighbour.resize(first.back());
    std::vector<size_t> next(first.begin(), first.end() - 1);
    for (const auto& [a, b] : ends) {
      neighbour[next[a]++] = b;
      neighbour[next[b]++] = a;
    }
  }
  std::vector<size_t> first;
  std::vector<unsigned> neighbour;
};

// One breadth-first search and its back-propagation of dependencies (Brandes 2001); the
// scratch arrays are reset after each search, at the cost of the nodes it reached only.
class PathSearch {
 public:
  explicit PathSearch(size_t n) : distance_(n, -1), paths_(n, 0), dependency_(n, 0) {
    order_.reserve(n);
  }

  // Adds to sum[v] the share of the shortest paths from `source` that pass through v.
  void addDependencies(const Adjacency& a, unsigned source, std::vector<double>& sum) {
    order_.clear();
    order_.push_back(source);
    distance_[source] = 0;
    paths_[source] = 1;
    for (size_t head = 0; head < order_.size(); ++head) {
      const unsigned v = order_[head];
      const int next = distance_[v] + 1;
      for (size_t k = a.first[v]; k < a.first[v + 1]; ++k) {
        const unsigned w = a.neighbour[k];
        if (distance_[w] < 0) {
          distance_[w] = next;
          order_.push_back(w);
        }
        if (distance_[w] == next) paths_[w] += paths_[v];
      }
    }
    for (size_t i = order_.size(); i-- > 1;) {
      const unsigned w = order_[i];
      const double share = (1 + dependency_[w]) / paths_[w];
      const int previous = distance_[w] - 1;
      for (size_t k = a.first[w]; k < a.first[w + 1]; ++k) {
        const unsigned v = a.neighbour[k];
        if (distance_[v] == previous) dependency_[v] += paths_[v] * share;
      }
      sum[w] += dependency_[w];
    }
    for (unsigned v : order_) {
      distance_[v] = -1;
      paths_[v] = 0;
      dependency_[v] = 0;
    }
  }

 private:
  std::vector<int> distance_;
  std::vector<double> paths_, dependency_;
  std::vector<unsigned> order_;
};

// Betweenness from the paths out of `sources` (positions, ascending), each unordered pair once.
// The sources are cut into blocks by their count and the node count alone; each block sums its
// sources in order, and the blocks are added in order, so no thread count changes a bit.
std::vector<double> brandes(const Graph& g, const std::vector<unsigned>& sources,
                            unsigned threads) {
  const size_t n = g.numberOfNodes();
  if (n == 0 || sources.empty()) return std::vector<double>(n, 0);
  const Adjacency adjacency(g);
  // Each block holds a sum per node while it runs; 256 MiB of them at most.
  constexpr size_t kBudget = size_t(256) << 20, kMaxBlocks = 64;
  const size_t blocks =
      std::min({sources.size(), kMaxBlocks, std::max<size_t>(1, kBudget / (sizeof(double) * n))});
  std::vector<std::vector<double>> partial(blocks);
  fm3::Workers workers(threads != 0 ? threads : machine::usableCores());
  workers.forEach(blocks, 1, [&](size_t b) {
    std::vector<double> sum(n, 0);
    PathSearch search(n);
    const size_t from = b * sources.size() / blocks, to = (b + 1) * sources.size() / blocks;
    for (size_t s = from; s < to; ++s) search.addDependencies(adjacency, sources[s], sum);
    partial[b] = std::move(sum);
  });
  // Each pair was seen from both of its ends when both are sources; paths from a uniform
  // sample of sources stand for the paths from every node.
  const double scale = 0.5 * static_cast<double>(n) / static_cast<double>(sources.size());
  std::vector<double> total(n, 0);
  workers.forEach(n, 1 << 14, [&](size_t v) {
    double sum = 0;
    for (const std::vector<double>& p : partial) sum += p[v];
    total[v] = sum * scale;
  });
  return total;
}

}  // namespace

namespace {
constexpr double kDamping = 0.85;
}

void computePageRank(Graph& g) { store(g, kPageRankProperty, pageRank(g, kDamping)); }

struct PageRankAside::Job {
  LinkList links;
  std::vector<double> values;
  std::exception_ptr error;
  std::thread thread;

  void run() {
    try {
      values = pageRank(links, kDamping);
    } catch (...) {
      error = std::current_exception();
    }
    links = LinkList();
  }
};

PageRankAside::PageRankAside(const Graph& g) : job_(std::make_unique<Job>()) {
  job_->links = linkListOf(g);
  try {
    job_->thread = std::thread([job = job_.get()] { job->run(); });
  } catch (const std::system_error&) {
    job_->run();  // no thread to be had: here, then
  }
}

PageRankAside::~PageRankAside() {
  if (job_->thread.joinable()) job_->thread.join();
}

void PageRankAside::store(Graph& g) {
  if (job_->thread.joinable()) job_->thread.join();
  if (job_->error) std::rethrow_exception(job_->error);
  analysis::store(g, kPageRankProperty, job_->values);
}

BetweennessRun computeBetweenness(Graph& g, const BetweennessOptions& options) {
  const unsigned n = g.numberOfNodes();
  const double work = static_cast<double>(n) * std::max(1u, g.numberOfEdges());
  std::vector<unsigned> all(n);
  std::iota(all.begin(), all.end(), 0u);
  if (n <= options.exactLimit && work <= options.workLimit) {
    store(g, kBetweennessProperty, brandes(g, all, options.threads));
    return {BetweennessRun::Exact, n};
  }
  if (options.minSamples == 0) return {BetweennessRun::Skipped, 0};
  const double affordable = options.workLimit / std::max(1u, g.numberOfEdges());
  const unsigned k =
      static_cast<unsigned>(std::min<double>(n, std::max<double>(options.minSamples, affordable)));
  std::mt19937_64 random(options.seed);
  // A partial shuffle: the first k are a uniform sample without repeats.
  for (unsigned i = 0; i < k; ++i) {
    std::uniform_int_distribution<unsigned> pick(i, n - 1);
    std::swap(all[i], all[pick(random)]);
  }
  all.resize(k);
  std::sort(all.begin(), all.end());
  store(g, kBetweennessProperty, brandes(g, all, options.threads));
  return {BetweennessRun::Sampled, k};
}

}  // namespace analysis
}  // namespace nrv
