// The igraph calls behind igraphadapter.h; no other file of the host includes igraph.
#include "norvane/analysis/igraphadapter.h"

#include <igraph.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"

// igraph's PRPACK runs on GNU OpenMP, which the host links for this one call.
extern "C" void omp_set_num_threads(int);

namespace nrv {
namespace analysis {
namespace {

// igraph aborts the process on an error unless told otherwise; this handler frees what igraph
// had allocated and keeps the message for the exception thrown on return.
thread_local std::string lastError;

void keepError(const char* reason, const char* /*file*/, int /*line*/, igraph_error_t code) {
  lastError = std::string(igraph_strerror(code)) + (reason ? std::string(": ") + reason : "");
  IGRAPH_FINALLY_FREE();
}

void quietWarning(const char*, const char*, int) {}

struct Handlers {
  Handlers() {
    previousError = igraph_set_error_handler(keepError);
    previousWarning = igraph_set_warning_handler(quietWarning);
  }
  ~Handlers() {
    igraph_set_error_handler(previousError);
    igraph_set_warning_handler(previousWarning);
  }
  igraph_error_handler_t* previousError;
  igraph_warning_handler_t* previousWarning;
};

void check(igraph_error_t code, const char* what) {
  if (code != IGRAPH_SUCCESS) throw std::runtime_error(std::string(what) + " failed: " + lastError);
}

struct Vector {
  Vector() { check(igraph_vector_init(&v, 0), "allocation"); }
  ~Vector() { igraph_vector_destroy(&v); }
  igraph_vector_t v;
};
struct IntVector {
  IntVector() { check(igraph_vector_int_init(&v, 0), "allocation"); }
  ~IntVector() { igraph_vector_int_destroy(&v); }
  igraph_vector_int_t v;
};

// The graph with dense vertex ids (positions in g.nodes()) and its weights.
class Input {
 public:
  explicit Input(const Graph& g) {
    const std::vector<node>& nodes = g.nodes();
    std::vector<igraph_integer_t> index(g.nodeIdBound(), -1);
    for (size_t k = 0; k < nodes.size(); ++k) index[nodes[k].id] = static_cast<igraph_integer_t>(k);
    const std::vector<double> weight = edgeWeights(g);
    const std::vector<edge>& edges = g.edges();
    IntVector ends;
    check(igraph_vector_int_resize(&ends.v, 2 * static_cast<igraph_integer_t>(edges.size())),
          "allocation");
    check(igraph_vector_resize(&weights_.v, static_cast<igraph_integer_t>(edges.size())),
          "allocation");
    for (size_t k = 0; k < edges.size(); ++k) {
      VECTOR(ends.v)[2 * k] = index[g.source(edges[k]).id];
      VECTOR(ends.v)[2 * k + 1] = index[g.target(edges[k]).id];
      const double w = weight[edges[k].id];
      VECTOR(weights_.v)[k] = w;
      totalWeight_ += w;
    }
    // Modularity divides by twice the total; past the largest double every comparison is lost.
    if (!std::isfinite(2 * totalWeight_))
      throw std::runtime_error("the edge weights add up to " + std::to_string(totalWeight_) +
                               ", past the largest number the analyses can work with");
    check(igraph_create(&graph_, &ends.v, static_cast<igraph_integer_t>(nodes.size()),
                        IGRAPH_UNDIRECTED),
          "building the igraph graph");
  }
  ~Input() { igraph_destroy(&graph_); }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  const igraph_t* graph() const { return &graph_; }
  const igraph_vector_t* weights() const { return &weights_.v; }
  double totalWeight() const { return totalWeight_; }
  igraph_integer_t size() const { return igraph_vcount(&graph_); }

 private:
  igraph_t graph_;
  Vector weights_;
  double totalWeight_ = 0;
};

std::vector<long> membershipOf(const igraph_vector_int_t& m) {
  std::vector<long> out(static_cast<size_t>(igraph_vector_int_size(&m)));
  for (size_t k = 0; k < out.size(); ++k) out[k] = static_cast<long>(VECTOR(m)[k]);
  return out;
}

std::vector<double> valuesOf(const igraph_vector_t& v) {
  std::vector<double> out(static_cast<size_t>(igraph_vector_size(&v)));
  for (size_t k = 0; k < out.size(); ++k) out[k] = VECTOR(v)[k];
  return out;
}

// Without edges every node is a community of its own; igraph's objectives are undefined there.
std::vector<long> singletons(igraph_integer_t n) {
  std::vector<long> out(static_cast<size_t>(n));
  for (size_t k = 0; k < out.size(); ++k) out[k] = static_cast<long>(k);
  return out;
}

void checkResolution(double resolution) {
  if (!std::isfinite(resolution) || resolution <= 0)
    throw std::invalid_argument("the resolution must be a positive finite number, got " +
                                std::to_string(resolution));
}

double modularity(const Input& in, const igraph_vector_int_t& membership, double resolution) {
  igraph_real_t q = 0;
  check(igraph_modularity(in.graph(), &membership, in.weights(), resolution, false, &q),
        "modularity");
  return q;
}

// A partition is stable when an iteration raises its quality by less than this share; the
// bound on iterations catches the cycles of equal quality that high resolutions can cause.
constexpr double kStableGain = 1e-3;
constexpr unsigned kMaxLeidenIterations = 10;
// Below this many links a start takes less than starting a process.
constexpr igraph_integer_t kHelpersFrom = 20000;
// What one helper writes of its own, per node and link (igraph's Leiden and its copies of the
// graph; about 460 bytes measured on a million of them), and the share of the memory available
// that the helpers together may take.
constexpr double kHelperBytesPerElement = 512, kHelperMemoryShare = 0.5;

// The helpers that fit at once in the memory the system has available: each copies what it
// writes, so ten on a network of millions took more than the machine had.
size_t affordableHelpers(const Input& in, size_t wanted) {
  FILE* info = std::fopen("/proc/meminfo", "r");
  if (info == nullptr) return wanted;
  char line[256];
  unsigned long long kib = 0;
  bool found = false;
  while (!found && std::fgets(line, sizeof line, info) != nullptr)
    found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
  std::fclose(info);
  if (!found) return wanted;
  const double each = kHelperBytesPerElement *
                      static_cast<double>(igraph_vcount(in.graph()) + igraph_ecount(in.graph()));
  const double fit = kHelperMemoryShare * 1024.0 * static_cast<double>(kib) / each;
  return static_cast<size_t>(std::max(1.0, std::min<double>(static_cast<double>(wanted), fit)));
}

// One Leiden start: two iterations from singletons, then one at a time until an iteration
// gains less than kStableGain. igraph's own "until stable" can cycle for ever at high
// resolutions, and on large graphs moves a few nodes per iteration for gains too small to
// matter, so the end and the bound are ours. Returns the quality.
double leidenStart(const Input& in, const igraph_vector_t& strength, double scaled, uint64_t seed,
                   IntVector& membership) {
  check(igraph_rng_seed(igraph_rng_default(), seed), "seeding");
  igraph_integer_t clusters = 0;
  igraph_real_t quality = 0;
  check(igraph_community_leiden(in.graph(), in.weights(), &strength, scaled, 0.01, false, 2,
                                &membership.v, &clusters, &quality),
        "Leiden");
  IntVector next;
  for (unsigned iteration = 2; iteration < kMaxLeidenIterations; ++iteration) {
    check(igraph_vector_int_update(&next.v, &membership.v), "copy");
    igraph_real_t better = 0;
    check(igraph_community_leiden(in.graph(), in.weights(), &strength, scaled, 0.01, true, 1,
                                  &next.v, &clusters, &better),
          "Leiden");
    if (better <= quality) break;
    check(igraph_vector_int_update(&membership.v, &next.v), "copy");
    const double gain = better - quality;
    quality = better;
    if (gain <= kStableGain * std::fabs(quality)) break;
  }
  return quality;
}

struct StartResult {
  double quality;
  std::vector<long> membership;
};

bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool readAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The starts in helper processes, `parallel` at a time: igraph keeps its random numbers and
// its error state in globals (Debian builds it without thread safety), so threads cannot share
// it, but forked copies of this process can. Each helper computes what the loop in this
// process would, so the result does not depend on `parallel`. Empty when no helper could be
// started; throws when one failed.
template <class Run>
std::vector<StartResult> inHelpers(const std::vector<uint64_t>& seeds, size_t parallel,
                                   size_t nodes, const Run& run) {
  std::vector<StartResult> results(seeds.size());
  for (size_t from = 0; from < seeds.size(); from += parallel) {
    const size_t to = std::min(seeds.size(), from + parallel);
    std::vector<std::pair<pid_t, int>> helpers;
    for (size_t s = from; s < to; ++s) {
      int ends[2];
      if (::pipe(ends) != 0) break;
      const pid_t parent = ::getpid(), pid = ::fork();
      if (pid == 0) {
        // A helper whose process is gone would go on holding its memory for nothing.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        ::close(ends[0]);
        bool ok = false;
        try {
          IntVector membership;
          const double quality = run(seeds[s], membership);
          std::vector<int64_t> out(nodes);
          for (size_t k = 0; k < nodes; ++k) out[k] = VECTOR(membership.v)[k];
          ok = writeAll(ends[1], &quality, sizeof quality) &&
               writeAll(ends[1], out.data(), out.size() * sizeof(int64_t));
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
      }
      ::close(ends[1]);
      if (pid < 0) {
        ::close(ends[0]);
        break;
      }
      helpers.emplace_back(pid, ends[0]);
    }
    bool failed = helpers.size() < to - from;
    for (size_t h = 0; h < helpers.size(); ++h) {
      StartResult& r = results[from + h];
      std::vector<int64_t> in(nodes);
      failed = !readAll(helpers[h].second, &r.quality, sizeof r.quality) ||
               !readAll(helpers[h].second, in.data(), in.size() * sizeof(int64_t)) || failed;
      r.membership.assign(in.begin(), in.end());
      ::close(helpers[h].second);
      int status = 0;
      while (::waitpid(helpers[h].first, &status, 0) < 0 && errno == EINTR) {
      }
      failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    if (failed) {
      if (from == 0 && helpers.empty()) return {};  // no process to spare: run them here
      throw std::runtime_error("Leiden failed in a helper process");
    }
  }
  return results;
}

}  // namespace

Partition leidenModularity(const Graph& g, double resolution, unsigned long seed, unsigned starts,
                           unsigned parallel) {
  checkResolution(resolution);
  Handlers handlers;
  Input in(g);
  if (in.totalWeight() <= 0) return {singletons(in.size()), 0};
  // Modularity is the Leiden objective with node weights equal to the strengths and the
  // resolution divided by twice the total weight.
  Vector strength;
  check(igraph_strength(in.graph(), &strength.v, igraph_vss_all(), IGRAPH_ALL, IGRAPH_LOOPS,
                        in.weights()),
        "strength");
  const double scaled = resolution / (2 * in.totalWeight());
  // The seeds of the starts follow from `seed` alone, so the best of them does too.
  std::mt19937_64 random(seed);
  std::vector<uint64_t> seeds(std::max(1u, starts));
  for (uint64_t& s : seeds) s = random();
  const auto run = [&](uint64_t startSeed, IntVector& membership) {
    return leidenStart(in, strength.v, scaled, startSeed, membership);
  };
  std::vector<StartResult> results =
      parallel > 1 && seeds.size() > 1 && igraph_ecount(in.graph()) >= kHelpersFrom
          ? inHelpers(seeds, affordableHelpers(in, std::min<size_t>(parallel, seeds.size())),
                      static_cast<size_t>(in.size()), run)
          : std::vector<StartResult>();
  if (results.empty()) {
    for (uint64_t s : seeds) {
      IntVector membership;
      const double quality = run(s, membership);
      results.push_back({quality, membershipOf(membership.v)});
    }
  }
  // The first of the best, whichever way the starts ran.
  size_t best = 0;
  for (size_t k = 1; k < results.size(); ++k)
    if (results[k].quality > results[best].quality) best = k;
  IntVector membership;
  check(igraph_vector_int_resize(&membership.v, in.size()), "allocation");
  for (igraph_integer_t k = 0; k < in.size(); ++k)
    VECTOR(membership.v)[k] = results[best].membership[static_cast<size_t>(k)];
  return {std::move(results[best].membership), modularity(in, membership.v, resolution)};
}

Partition louvain(const Graph& g, double resolution, unsigned long seed) {
  checkResolution(resolution);
  Handlers handlers;
  Input in(g);
  if (in.totalWeight() <= 0) return {singletons(in.size()), 0};
  check(igraph_rng_seed(igraph_rng_default(), seed), "seeding");
  IntVector membership;
  check(igraph_community_multilevel(in.graph(), in.weights(), resolution, &membership.v, nullptr,
                                    nullptr),
        "Louvain");
  return {membershipOf(membership.v), modularity(in, membership.v, resolution)};
}

std::vector<double> pageRank(const Graph& g, double damping) {
  Handlers handlers;
  Input in(g);
  if (in.size() == 0) return {};
  Vector result;
  igraph_real_t value = 0;
  // PRPACK on one thread beats ARPACK; on more, OpenMP's waiting threads spin, and on a busy
  // machine a PageRank of a thousand nodes took seconds. The setting holds for this thread only.
  omp_set_num_threads(1);
  check(
      igraph_pagerank(in.graph(), IGRAPH_PAGERANK_ALGO_PRPACK, &result.v, &value, igraph_vss_all(),
                      false, damping, in.totalWeight() > 0 ? in.weights() : nullptr, nullptr),
      "PageRank");
  return valuesOf(result.v);
}

std::vector<double> betweenness(const Graph& g, const std::vector<unsigned>& sources) {
  Handlers handlers;
  Input in(g);
  if (in.size() == 0) return {};
  Vector result;
  if (sources.empty()) {
    check(igraph_betweenness(in.graph(), &result.v, igraph_vss_all(), false, nullptr),
          "betweenness");
    return valuesOf(result.v);
  }
  IntVector ids;
  check(igraph_vector_int_resize(&ids.v, static_cast<igraph_integer_t>(sources.size())),
        "allocation");
  for (size_t k = 0; k < sources.size(); ++k) VECTOR(ids.v)[k] = sources[k];
  igraph_vs_t from;
  check(igraph_vs_vector(&from, &ids.v), "source selection");
  check(igraph_betweenness_subset(in.graph(), &result.v, igraph_vss_all(), false, from,
                                  igraph_vss_all(), nullptr),
        "sampled betweenness");
  igraph_vs_destroy(&from);
  std::vector<double> out = valuesOf(result.v);
  // Paths from a uniform sample of sources stand for the paths from every node.
  const double scale = static_cast<double>(in.size()) / static_cast<double>(sources.size());
  for (double& v : out) v *= scale;
  return out;
}

}  // namespace analysis
}  // namespace nrv
