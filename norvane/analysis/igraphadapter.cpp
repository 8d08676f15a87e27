// The igraph calls behind igraphadapter.h; no other file of the host includes igraph.
#include "norvane/analysis/igraphadapter.h"

#include <igraph.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "norvane/analysis/leiden.h"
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

}  // namespace

LinkList linkListOf(const Graph& g) {
  LinkList links;
  const std::vector<node>& nodes = g.nodes();
  links.nodes = nodes.size();
  std::vector<int64_t> index(g.nodeIdBound(), -1);
  for (size_t k = 0; k < nodes.size(); ++k) index[nodes[k].id] = static_cast<int64_t>(k);
  const std::vector<double> weight = edgeWeights(g);
  const std::vector<edge>& edges = g.edges();
  links.ends.resize(2 * edges.size());
  links.weights.resize(edges.size());
  for (size_t k = 0; k < edges.size(); ++k) {
    links.ends[2 * k] = index[g.source(edges[k]).id];
    links.ends[2 * k + 1] = index[g.target(edges[k]).id];
    links.weights[k] = weight[edges[k].id];
  }
  return links;
}

namespace {

// The graph with dense vertex ids (positions in g.nodes()) and its weights.
class Input {
 public:
  explicit Input(const Graph& g) : Input(linkListOf(g)) {}
  explicit Input(const LinkList& links) {
    IntVector ends;
    check(igraph_vector_int_resize(&ends.v, static_cast<igraph_integer_t>(links.ends.size())),
          "allocation");
    check(igraph_vector_resize(&weights_.v, static_cast<igraph_integer_t>(links.weights.size())),
          "allocation");
    for (size_t k = 0; k < links.ends.size(); ++k) VECTOR(ends.v)[k] = links.ends[k];
    for (size_t k = 0; k < links.weights.size(); ++k) {
      VECTOR(weights_.v)[k] = links.weights[k];
      totalWeight_ += links.weights[k];
    }
    // Modularity divides by twice the total; past the largest double every comparison is lost.
    if (!std::isfinite(2 * totalWeight_))
      throw std::runtime_error("the edge weights add up to " + std::to_string(totalWeight_) +
                               ", past the largest number the analyses can work with");
    check(igraph_create(&graph_, &ends.v, static_cast<igraph_integer_t>(links.nodes),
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

double modularity(const Input& in, const igraph_vector_int_t& membership, double resolution) {
  igraph_real_t q = 0;
  check(igraph_modularity(in.graph(), &membership, in.weights(), resolution, false, &q),
        "modularity");
  return q;
}

}  // namespace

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
  return pageRank(linkListOf(g), damping);
}

std::vector<double> pageRank(const LinkList& links, double damping) {
  Handlers handlers;
  Input in(links);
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
