// Leiden: fast local moving, a randomised refinement, aggregation of the refined partition.
#include "norvane/analysis/leiden.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>

#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/layout/fm3/parallel.h"

namespace nrv {
namespace analysis {
namespace {

// A start is stable when an iteration raises its modularity by less than this share; the bound
// on iterations catches the cycles of equal quality that high resolutions can cause.
constexpr double kStableGain = 1e-3;
constexpr unsigned kMaxIterations = 10;
// How far the refinement strays from the best merge: chances grow as exp(gain / kRandomness),
// gains in units of link weight.
constexpr double kRandomness = 0.01;

// mt19937_64 and our own ways of drawing from it: the standard distributions may differ between
// library versions, and the partitions must not.
class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  // Uniform in [0, n).
  uint32_t below(uint32_t n) {
    return static_cast<uint32_t>((static_cast<unsigned __int128>(engine_()) * n) >> 64);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  void shuffle(uint32_t* v, size_t n) {
    for (size_t i = n; i > 1; --i) std::swap(v[i - 1], v[below(static_cast<uint32_t>(i))]);
  }
  void shuffle(std::vector<uint32_t>& v) { shuffle(v.data(), v.size()); }

 private:
  std::mt19937_64 engine_;
};

// Working arrays of one start, sized for its largest level and left zeroed between uses.
struct Scratch {
  explicit Scratch(size_t n) : weightTo(n, 0), seen(n, 0) { touched.reserve(256); }
  std::vector<double> weightTo;  // link weight from the node at hand to each cluster
  std::vector<char> seen;
  std::vector<uint32_t> touched;

  void clear() {
    for (uint32_t c : touched) {
      weightTo[c] = 0;
      seen[c] = 0;
    }
    touched.clear();
  }
  void add(uint32_t c, double w) {
    if (!seen[c]) {
      seen[c] = 1;
      touched.push_back(c);
    }
    weightTo[c] += w;
  }
};

// Asks for the list of node `v` and what a visit of it reads first, ahead of the visit.
inline void prefetchNode(const LinkGraph& g, const uint32_t* labels, uint32_t v) {
  __builtin_prefetch(&g.offsets[v]);
  __builtin_prefetch(&g.strength[v]);
  __builtin_prefetch(&labels[v]);
}
inline void prefetchList(const LinkGraph& g, uint32_t v) {
  __builtin_prefetch(&g.targets[g.offsets[v]]);
  __builtin_prefetch(&g.weights[g.offsets[v]]);
}

// Labels renumbered from 0 in the order they first appear; returns how many there are.
uint32_t renumber(std::vector<uint32_t>& labels, size_t bound) {
  std::vector<uint32_t> to(bound, UINT32_MAX);
  uint32_t next = 0;
  for (uint32_t& l : labels) {
    if (to[l] == UINT32_MAX) to[l] = next++;
    l = to[l];
  }
  return next;
}

// Moves nodes to the neighbouring cluster (or an empty one) that raises modularity most, nodes
// coming back to the queue when a neighbour left their side. `scale` is the resolution over
// twice the total weight.
void moveNodes(const LinkGraph& g, std::vector<uint32_t>& cluster, double scale, Random& random,
               Scratch& s) {
  const uint32_t n = static_cast<uint32_t>(g.size());
  std::vector<double> clusterWeight(n, 0);
  std::vector<uint32_t> clusterSize(n, 0);
  for (uint32_t v = 0; v < n; ++v) {
    clusterWeight[cluster[v]] += g.strength[v];
    ++clusterSize[cluster[v]];
  }
  std::vector<uint32_t> empty;
  for (uint32_t c = n; c-- > 0;)
    if (clusterSize[c] == 0) empty.push_back(c);
  // A ring of the nodes waiting, each at most once.
  std::vector<uint32_t> queue(n);
  std::iota(queue.begin(), queue.end(), 0u);
  random.shuffle(queue);
  std::vector<char> waiting(n, 1);
  size_t head = 0, count = n;
  // Every move gains, so the queue empties; the bound only stops gains lost in rounding from
  // moving nodes back and forth for ever. A start needs about three visits a node.
  for (uint64_t visits = 64 * uint64_t(n) + 1024; count > 0 && visits > 0; --visits) {
    // The lists of the nodes next in the queue are read from memory meanwhile: a node at random
    // is a miss in every cache.
    if (count > 8) prefetchNode(g, cluster.data(), queue[head + 8 < n ? head + 8 : head + 8 - n]);
    if (count > 4) prefetchList(g, queue[head + 4 < n ? head + 4 : head + 4 - n]);
    const uint32_t v = queue[head];
    head = head + 1 == n ? 0 : head + 1;
    --count;
    waiting[v] = 0;
    const uint32_t current = cluster[v];
    for (uint64_t e = g.offsets[v]; e < g.offsets[v + 1]; ++e)
      s.add(cluster[g.targets[e]], g.weights[e]);
    const double k = g.strength[v];
    clusterWeight[current] -= k;
    --clusterSize[current];
    uint32_t best = current;
    double bestGain = s.weightTo[current] - k * clusterWeight[current] * scale;
    for (uint32_t c : s.touched) {
      const double gain = s.weightTo[c] - k * clusterWeight[c] * scale;
      if (gain > bestGain) {
        bestGain = gain;
        best = c;
      }
    }
    if (bestGain < 0 && clusterSize[current] > 0) {
      best = empty.back();
      empty.pop_back();
    }
    clusterWeight[best] += k;
    ++clusterSize[best];
    s.clear();
    if (best == current) continue;
    if (clusterSize[current] == 0) empty.push_back(current);
    cluster[v] = best;
    for (uint64_t e = g.offsets[v]; e < g.offsets[v + 1]; ++e) {
      const uint32_t u = g.targets[e];
      if (!waiting[u] && cluster[u] != best) {
        waiting[u] = 1;
        size_t tail = head + count;
        if (tail >= n) tail -= n;
        queue[tail] = u;
        ++count;
      }
    }
  }
}

// Splits each cluster into well-connected parts: singletons merge, in random order, into a part
// of their cluster that gains, chosen at random with chances growing with the gain. Returns the
// parts, numbered from 0, and their count in `parts`.
std::vector<uint32_t> refine(const LinkGraph& g, const std::vector<uint32_t>& cluster,
                             uint32_t clusters, double scale, Random& random, Scratch& s,
                             uint32_t& parts) {
  const uint32_t n = static_cast<uint32_t>(g.size());
  std::vector<double> clusterWeight(clusters, 0);
  for (uint32_t v = 0; v < n; ++v) clusterWeight[cluster[v]] += g.strength[v];
  std::vector<uint32_t> part(n);
  std::iota(part.begin(), part.end(), 0u);
  std::vector<double> partWeight(g.strength);
  // The weight of links from each part to the rest of its cluster.
  std::vector<double> outside(n, 0);
  for (uint32_t v = 0; v < n; ++v)
    for (uint64_t e = g.offsets[v]; e < g.offsets[v + 1]; ++e)
      if (cluster[g.targets[e]] == cluster[v]) outside[v] += g.weights[e];
  std::vector<char> grown(n, 0);
  // Parts grow only inside their cluster, so the clusters go one after the other, each in a
  // random order of its own: the nodes at hand then stay in the caches.
  std::vector<uint32_t> order(n), first(clusters + 1, 0);
  for (uint32_t v = 0; v < n; ++v) ++first[cluster[v] + 1];
  std::partial_sum(first.begin(), first.end(), first.begin());
  {
    std::vector<uint32_t> at(first.begin(), first.end() - 1);
    for (uint32_t v = 0; v < n; ++v) order[at[cluster[v]]++] = v;
  }
  for (uint32_t c = 0; c < clusters; ++c) random.shuffle(&order[first[c]], first[c + 1] - first[c]);
  first = {};
  std::vector<double> gains;
  for (uint32_t i = 0; i < n; ++i) {
    if (i + 8 < n) prefetchNode(g, cluster.data(), order[i + 8]);
    if (i + 4 < n) prefetchList(g, order[i + 4]);
    const uint32_t v = order[i];
    if (grown[v]) continue;
    const double k = g.strength[v], total = clusterWeight[cluster[v]];
    if (outside[v] < k * (total - k) * scale) continue;
    partWeight[v] = 0;
    for (uint64_t e = g.offsets[v]; e < g.offsets[v + 1]; ++e) {
      const uint32_t u = g.targets[e];
      if (cluster[u] == cluster[v]) s.add(part[u], g.weights[e]);
    }
    // Staying alone gains 0; a part joins the choice only when well connected and not a loss.
    gains.clear();
    double bestGain = 0;
    for (uint32_t c : s.touched) {
      const double w = partWeight[c];
      const double gain = s.weightTo[c] - k * w * scale;
      const bool open = outside[c] >= w * (total - w) * scale && gain >= 0;
      gains.push_back(open ? gain : -1);
      if (open) bestGain = std::max(bestGain, gain);
    }
    // Chances relative to the best gain, so that none overflows.
    const double alone = std::exp(-bestGain / kRandomness);
    double sum = alone;
    for (double& gain : gains) {
      if (gain >= 0) sum += std::exp((gain - bestGain) / kRandomness);
      gain = gain >= 0 ? sum : -1;  // now the running sum of the chances
    }
    const double draw = random.unit() * sum;
    uint32_t chosen = v;
    if (draw >= alone) {
      for (size_t i = 0; i < gains.size() && chosen == v; ++i)
        if (gains[i] >= 0 && draw < gains[i]) chosen = s.touched[i];
      // A draw rounded past the last sum: the last in the choice.
      for (size_t i = gains.size(); chosen == v && i-- > 0;)
        if (gains[i] >= 0) chosen = s.touched[i];
    }
    const double linkWeight = chosen == v ? 0 : s.weightTo[chosen];
    s.clear();
    if (chosen == v) {
      partWeight[v] = k;
      continue;
    }
    part[v] = chosen;
    partWeight[chosen] += k;
    outside[chosen] += outside[v] - 2 * linkWeight;
    grown[chosen] = 1;
  }
  parts = renumber(part, n);
  return part;
}

// The graph of the parts: one node per part, links between parts summed, links inside a part
// its self-loop.
LinkGraph aggregate(const LinkGraph& g, const std::vector<uint32_t>& part, uint32_t parts,
                    Scratch& s) {
  const uint32_t n = static_cast<uint32_t>(g.size());
  std::vector<uint32_t> first(parts + 1, 0), members(n);
  for (uint32_t v = 0; v < n; ++v) ++first[part[v] + 1];
  std::partial_sum(first.begin(), first.end(), first.begin());
  {
    std::vector<uint32_t> at(first.begin(), first.end() - 1);
    for (uint32_t v = 0; v < n; ++v) members[at[part[v]]++] = v;
  }
  LinkGraph out;
  out.offsets.assign(parts + 1, 0);
  out.loops.assign(parts, 0);
  out.strength.assign(parts, 0);
  out.totalWeight = g.totalWeight;
  // The parts have at most the links of the level. Room for them all costs only what is written
  // (the pages of large blocks are the system's until touched), where growing by doubling would
  // hold the old block and the new one at once.
  out.targets.reserve(g.targets.size());
  out.weights.reserve(g.weights.size());
  for (uint32_t c = 0; c < parts; ++c) {
    double inside = 0, loops = 0, strength = 0;
    for (uint32_t i = first[c]; i < first[c + 1]; ++i) {
      if (i + 8 < n) prefetchNode(g, part.data(), members[i + 8]);
      if (i + 4 < n) prefetchList(g, members[i + 4]);
      const uint32_t v = members[i];
      loops += g.loops[v];
      strength += g.strength[v];
      for (uint64_t e = g.offsets[v]; e < g.offsets[v + 1]; ++e) {
        const uint32_t d = part[g.targets[e]];
        if (d == c)
          inside += g.weights[e];
        else
          s.add(d, g.weights[e]);
      }
    }
    for (uint32_t d : s.touched) {
      out.targets.push_back(d);
      out.weights.push_back(s.weightTo[d]);
    }
    s.clear();
    out.offsets[c + 1] = out.targets.size();
    out.loops[c] = loops + inside / 2;  // each link inside was seen from both ends
    out.strength[c] = strength;
  }
  return out;
}

// One Leiden iteration from `membership` (labels below g.size()), which it replaces.
void iterate(const LinkGraph& g, std::vector<uint32_t>& membership, double scale, Random& random,
             Scratch& s) {
  std::vector<uint32_t> nodeAt(g.size());  // the node of each original one at this level
  std::iota(nodeAt.begin(), nodeAt.end(), 0u);
  std::vector<uint32_t> cluster = membership;
  LinkGraph coarse;
  const LinkGraph* level = &g;
  for (;;) {
    moveNodes(*level, cluster, scale, random, s);
    const uint32_t clusters = renumber(cluster, level->size());
    if (clusters == level->size()) break;
    uint32_t parts = 0;
    std::vector<uint32_t> part = refine(*level, cluster, clusters, scale, random, s, parts);
    // Nothing merged: aggregate the clusters themselves, so that every level shrinks.
    if (parts == level->size()) {
      part = cluster;
      parts = clusters;
    }
    for (uint32_t& x : nodeAt) x = part[x];
    std::vector<uint32_t> next(parts);
    for (size_t x = 0; x < part.size(); ++x) next[part[x]] = cluster[x];
    LinkGraph smaller = aggregate(*level, part, parts, s);
    coarse = std::move(smaller);
    level = &coarse;
    cluster = std::move(next);
  }
  for (size_t v = 0; v < membership.size(); ++v) membership[v] = cluster[nodeAt[v]];
}

struct Start {
  std::vector<uint32_t> membership;
  double quality = 0;
};

// Two iterations from singletons, then one at a time while each gains enough.
Start runStart(const LinkGraph& g, double resolution, uint64_t seed) {
  Random random(seed);
  Scratch s(g.size());
  const double scale = resolution / (2 * g.totalWeight);
  Start out;
  out.membership.resize(g.size());
  std::iota(out.membership.begin(), out.membership.end(), 0u);
  iterate(g, out.membership, scale, random, s);
  iterate(g, out.membership, scale, random, s);
  out.quality = modularity(g, out.membership, resolution);
  std::vector<uint32_t> next;
  for (unsigned iteration = 2; iteration < kMaxIterations; ++iteration) {
    next = out.membership;
    iterate(g, next, scale, random, s);
    const double better = modularity(g, next, resolution);
    if (better <= out.quality) break;
    const double gain = better - out.quality;
    out.membership.swap(next);
    out.quality = better;
    if (gain <= kStableGain * std::fabs(better)) break;
  }
  renumber(out.membership, g.size());
  return out;
}

// The graph renumbered in breadth-first order, so that the nodes a node links to lie near each
// other in memory; `order` gets the old number of each new one. The lists are copied side by side.
LinkGraph inBreadthFirstOrder(const LinkGraph& g, std::vector<uint32_t>& order,
                              const fm3::Workers& workers) {
  const uint32_t n = static_cast<uint32_t>(g.size());
  std::vector<uint32_t> position(n, UINT32_MAX);
  order.clear();
  order.reserve(n);
  for (uint32_t root = 0; root < n; ++root) {
    if (position[root] != UINT32_MAX) continue;
    position[root] = static_cast<uint32_t>(order.size());
    order.push_back(root);
    for (size_t i = order.size() - 1; i < order.size(); ++i) {
      const uint32_t v = order[i];
      for (uint64_t e = g.offsets[v]; e < g.offsets[v + 1]; ++e) {
        const uint32_t u = g.targets[e];
        if (position[u] == UINT32_MAX) {
          position[u] = static_cast<uint32_t>(order.size());
          order.push_back(u);
        }
      }
    }
  }
  LinkGraph out;
  out.totalWeight = g.totalWeight;
  out.offsets.resize(n + 1);
  out.loops.resize(n);
  out.strength.resize(n);
  out.targets.resize(g.targets.size());
  out.weights.resize(g.weights.size());
  out.offsets[0] = 0;
  for (uint32_t k = 0; k < n; ++k)
    out.offsets[k + 1] = out.offsets[k] + (g.offsets[order[k] + 1] - g.offsets[order[k]]);
  workers.forEach(n, 4096, [&](size_t k) {
    const uint32_t v = order[k];
    uint64_t at = out.offsets[k];
    for (uint64_t e = g.offsets[v]; e < g.offsets[v + 1]; ++e) {
      out.targets[at] = position[g.targets[e]];
      out.weights[at++] = g.weights[e];
    }
    out.loops[k] = g.loops[v];
    out.strength[k] = g.strength[v];
  });
  return out;
}

}  // namespace

LinkGraph linkGraphOf(const Graph& g) {
  const std::vector<node>& nodes = g.nodes();
  const std::vector<edge>& edges = g.edges();
  std::vector<uint32_t> index(g.nodeIdBound(), 0);
  for (size_t k = 0; k < nodes.size(); ++k) index[nodes[k].id] = static_cast<uint32_t>(k);
  const std::vector<double> weight = edgeWeights(g);
  LinkGraph out;
  out.offsets.assign(nodes.size() + 1, 0);
  out.loops.assign(nodes.size(), 0);
  for (edge e : edges) {
    const uint32_t a = index[g.source(e).id], b = index[g.target(e).id];
    out.totalWeight += weight[e.id];
    if (a == b) {
      out.loops[a] += weight[e.id];
    } else {
      ++out.offsets[a + 1];
      ++out.offsets[b + 1];
    }
  }
  // Modularity divides by twice the total; past the largest double every comparison is lost.
  if (!std::isfinite(2 * out.totalWeight))
    throw std::runtime_error("the edge weights add up to " + std::to_string(out.totalWeight) +
                             ", past the largest number the analyses can work with");
  std::partial_sum(out.offsets.begin(), out.offsets.end(), out.offsets.begin());
  out.targets.resize(out.offsets.back());
  out.weights.resize(out.offsets.back());
  std::vector<uint64_t> at(out.offsets.begin(), out.offsets.end() - 1);
  for (edge e : edges) {
    const uint32_t a = index[g.source(e).id], b = index[g.target(e).id];
    if (a == b) continue;
    const double w = weight[e.id];
    out.targets[at[a]] = b;
    out.weights[at[a]++] = w;
    out.targets[at[b]] = a;
    out.weights[at[b]++] = w;
  }
  out.strength.assign(nodes.size(), 0);
  for (size_t v = 0; v < nodes.size(); ++v) {
    double k = 2 * out.loops[v];
    for (uint64_t e = out.offsets[v]; e < out.offsets[v + 1]; ++e) k += out.weights[e];
    out.strength[v] = k;
  }
  return out;
}

double modularity(const LinkGraph& g, const std::vector<uint32_t>& membership, double resolution) {
  if (!(g.totalWeight > 0)) return 0;
  const size_t n = g.size();
  std::vector<double> clusterWeight(n, 0);
  double inside = 0;  // twice the weight of the links inside clusters
  for (size_t v = 0; v < n; ++v) {
    clusterWeight[membership[v]] += g.strength[v];
    inside += 2 * g.loops[v];
    for (uint64_t e = g.offsets[v]; e < g.offsets[v + 1]; ++e)
      if (membership[g.targets[e]] == membership[v]) inside += g.weights[e];
  }
  const double twice = 2 * g.totalWeight;
  double expected = 0;
  for (double k : clusterWeight) expected += (k / twice) * (k / twice);
  return inside / twice - resolution * expected;
}

void checkResolution(double resolution) {
  if (!std::isfinite(resolution) || resolution <= 0)
    throw std::invalid_argument("the resolution must be a positive finite number, got " +
                                std::to_string(resolution));
}

LeidenResult leiden(LinkGraph g, double resolution, uint64_t seed, unsigned starts,
                    unsigned threads) {
  checkResolution(resolution);
  LeidenResult out;
  out.membership.resize(g.size());
  std::iota(out.membership.begin(), out.membership.end(), 0u);
  if (!(g.totalWeight > 0)) return out;  // modularity is undefined: each node alone
  // The seeds of the starts follow from `seed` alone, so the best of them does too.
  std::mt19937_64 draw(seed);
  std::vector<uint64_t> seeds(std::max(1u, starts));
  for (uint64_t& s : seeds) s = draw();
  std::vector<uint32_t> order;
  const LinkGraph near = inBreadthFirstOrder(g, order, fm3::Workers(threads));
  g = LinkGraph();
  std::vector<Start> results(seeds.size());
  const fm3::Workers workers(std::min<unsigned>(threads, static_cast<unsigned>(seeds.size())));
  workers.forEach(seeds.size(), 1,
                  [&](size_t k) { results[k] = runStart(near, resolution, seeds[k]); });
  size_t best = 0;
  for (size_t k = 1; k < results.size(); ++k)
    if (results[k].quality > results[best].quality) best = k;
  for (size_t k = 0; k < order.size(); ++k) out.membership[order[k]] = results[best].membership[k];
  renumber(out.membership, out.membership.size());
  out.modularity = results[best].quality;
  results.clear();
  // The threads' malloc arenas would otherwise keep what the starts freed for the rest of the job.
  malloc_trim(0);
  return out;
}

}  // namespace analysis
}  // namespace nrv
