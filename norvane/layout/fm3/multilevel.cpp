// The multilevel driver: components, levels, force iterations with cooling, and packing.
#include "norvane/layout/fm3/multilevel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "machine/cores.h"
#include "norvane/layout/fm3/levelgraph.h"
#include "norvane/layout/fm3/multipoletree.h"
#include "norvane/layout/fm3/packing.h"
#include "norvane/layout/fm3/parallel.h"
#include "norvane/layout/fm3/solarsystem.h"

namespace nrv {
namespace fm3 {

namespace {

struct Cancelled {};

// Turns work into calls of the user's callback, at most once per thousandth. Each component
// has a budget from an estimate; its actual work is clipped to it so the figure never falls.
class Reporter {
 public:
  Reporter(const MultilevelLayout::Progress& progress, double total)
      : progress_(progress), total_(std::max(total, 1.0)) {}
  void beginComponent(double budget) {
    done_ = end_;
    end_ += budget;
    advance(0);
  }
  void advance(double work) {
    done_ = std::min(done_ + work, end_);
    const int now = static_cast<int>(std::min(999.0, 1000.0 * done_ / total_));
    if (now == reported_) return;
    reported_ = now;
    if (progress_ && !progress_(now, 1000)) throw Cancelled();
  }

 private:
  const MultilevelLayout::Progress& progress_;
  double total_;
  double done_ = 0;
  double end_ = 0;
  int reported_ = -1;
};

// Loops over the nodes of a level are shared out over the threads from this size on: a loop
// costs the time threads need to wake up, a good part of a millisecond on a busy machine, which
// smaller levels would pay in each of their hundreds of iterations.
constexpr std::size_t kParallelNodes = 4096;
constexpr std::size_t kNodeChunk = 1024;

// Components up to this size are laid out several at once, each by one thread.
constexpr unsigned kSmallComponent = 200;

double meanLength(const LevelGraph& g, const Workers* workers) {
  if (g.length.empty()) return 1.0;
  const double sum =
      parallelSum<double>(workers, g.length.size(), [&](std::size_t k) { return g.length[k]; });
  return sum / g.length.size();
}

Point centroid(const std::vector<Point>& pos, const Workers* workers) {
  const SumPair sum = parallelSum<SumPair>(workers, pos.size(), [&](std::size_t v) {
    return SumPair{pos[v].x, pos[v].y};
  });
  return {sum.a / pos.size(), sum.b / pos.size()};
}

void scaleAboutCentroid(std::vector<Point>& pos, double f, const Workers* workers) {
  const Point c = centroid(pos, workers);
  parallelFor(workers, pos.size(), kNodeChunk, [&](std::size_t v) {
    pos[v] = {c.x + f * (pos[v].x - c.x), c.y + f * (pos[v].y - c.y)};
  });
}

double meanEdgeLength(const LevelGraph& g, const std::vector<Point>& pos, const Workers* workers) {
  const double sum = parallelSum<double>(workers, g.numberOfNodes(), [&](std::size_t v) {
    double s = 0;
    for (unsigned k = g.offset[v]; k < g.offset[v + 1]; ++k)
      s += std::hypot(pos[v].x - pos[g.target[k]].x, pos[v].y - pos[g.target[k]].y);
    return s;
  });
  return g.target.empty() ? 0.0 : sum / g.target.size();
}

// Scales positions so that edges are, on average, as long as desired.
void matchEdgeLengths(const LevelGraph& g, std::vector<Point>& pos, const Workers* workers) {
  const double actual = meanEdgeLength(g, pos, workers);
  if (actual > 0) scaleAboutCentroid(pos, meanLength(g, workers) / actual, workers);
}

enum class Spring { Logarithmic, Quadratic };

constexpr unsigned kMeanFieldNodes = 150;

// Attraction along an edge of desired length l at distance d, divided by d. The logarithmic
// spring d^2/l ln(d/l) holds edges near their length; the quadratic one d^2/l lets short
// edges give way to crowded neighbourhoods.
inline double attraction(double d, double l, Spring spring) {
  const double ratio = d / l;
  return spring == Spring::Logarithmic ? ratio * std::log(std::max(ratio, 1e-9)) : ratio;
}

// Scales positions about their centroid to the size at which the forces balance on the whole:
// the sum over edges of d f_attr(d) equals strength Q (Q = sum of the charge products over
// pairs), found by bisection on the factor. Expanding or shrinking a whole level by steps of a
// few edge lengths would take many iterations. Scaled by f, an edge of length d and desired
// length l adds (f d)^3 / l (ln f + ln(d / l)) with the logarithmic spring, so two sums over
// the edges give the whole sum for every f.
void scaleToEquilibrium(const LevelGraph& g, const std::vector<double>& charges, double strength,
                        Spring spring, std::vector<Point>& pos, const Workers* workers) {
  const SumPair q = parallelSum<SumPair>(workers, charges.size(), [&](std::size_t v) {
    return SumPair{charges[v], charges[v] * charges[v]};
  });
  const double pairs = 0.5 * (q.a * q.a - q.b);
  // cubes: sum of d^3 / l; logs: sum of d^3 / l ln(d / l), over the edges of nonzero length.
  const SumPair edges = parallelSum<SumPair>(workers, g.numberOfNodes(), [&](std::size_t v) {
    SumPair s;
    for (unsigned k = g.offset[v]; k < g.offset[v + 1]; ++k) {
      const unsigned w = g.target[k];
      if (w <= v) continue;
      const double d = std::hypot(pos[v].x - pos[w].x, pos[v].y - pos[w].y);
      if (!(d > 0)) continue;
      const double cube = d * d * d / g.length[k];
      s.a += cube;
      if (spring == Spring::Logarithmic) s.b += cube * std::log(d / g.length[k]);
    }
    return s;
  });
  const double cubes = edges.a, logs = edges.b;
  // At f = exp(x).
  auto virial = [&](double x) {
    const double f3 = std::exp(3 * x);
    return spring == Spring::Logarithmic ? f3 * (cubes * x + logs) : f3 * cubes;
  };
  if (!(pairs > 0) || !(virial(0.0) != 0)) return;
  // The sum grows with the factor beyond the few edges shorter than desired.
  double lo = -10, hi = 10;
  for (int i = 0; i < 40; ++i) {
    const double mid = 0.5 * (lo + hi);
    (virial(mid) < strength * pairs ? lo : hi) = mid;
  }
  scaleAboutCentroid(pos, std::exp(0.5 * (lo + hi)), workers);
}

// Force iterations on one level: repulsion from the multipole tree, attraction along edges,
// each node moved along its force by at most the step, which cools geometrically. Each node's
// force is added up in its own fixed order, so the threads share the nodes out as they like.
class LevelRelaxation {
 public:
  LevelRelaxation(const Options& o, const Workers& workers)
      : o_(o), workers_(workers), tree_(o.multipoleOrder, o.separation, o.leafSize, workers) {}

  // The nodes in the order of the quadtree over pos.
  void treeOrder(const std::vector<Point>& pos, std::vector<unsigned>& order) {
    tree_.treeOrder(pos, order);
  }

  // firstStep is in mean edge lengths of the level once it has been scaled; the last
  // quadraticShare of the iterations use the quadratic spring; gravity is the share of the
  // repulsion's mean field that a pull to the centroid cancels.
  void run(const LevelGraph& g, std::vector<Point>& pos, unsigned iterations, double firstStep,
           double quadraticShare, double gravity, Reporter& reporter) {
    const unsigned n = g.numberOfNodes();
    const Workers* workers = n >= kParallelNodes ? &workers_ : nullptr;
    const double meanMass =
        parallelSum<double>(workers, n, [&](std::size_t v) { return g.mass[v]; }) / n;
    charges_.resize(n);
    for (unsigned v = 0; v < n; ++v) charges_[v] = g.mass[v] / meanMass;
    const double totalCharge =
        parallelSum<double>(workers, n, [&](std::size_t v) { return charges_[v]; });
    const double k = meanLength(g, workers);
    const double strength = o_.repulsion * k * k;
    // A mean field is a poor model of a few nodes, and small levels grow no spokes: on them
    // the pull only folds elongated shapes such as narrow grids.
    if (n < kMeanFieldNodes) gravity = 0;
    Spring spring = Spring::Logarithmic;
    scaleToEquilibrium(g, charges_, strength, spring, pos, workers);
    const double unit = std::max(meanEdgeLength(g, pos, workers), 1e-9 * k);
    const double cooling =
        iterations > 1 ? std::pow(o_.finalStep / firstStep, 1.0 / (iterations - 1)) : 1.0;
    const unsigned switchAt = static_cast<unsigned>(
        std::lround((1 - std::min(1.0, std::max(0.0, quadraticShare))) * iterations));
    double step = firstStep * unit;
    for (unsigned it = 0; it < iterations; ++it) {
      if (it == switchAt) spring = Spring::Quadratic;
      tree_.repulsion(pos, charges_, force_);
      const Pull pull =
          gravity > 0 ? pullToCentroid(pos, gravity * strength * totalCharge, workers) : Pull{};
      // Every edge is seen from both ends; the two see the same length and opposite directions.
      parallelFor(workers, n, kNodeChunk, [&](std::size_t v) {
        double fx = strength * force_[v].x, fy = strength * force_[v].y;
        if (pull.factor != 0) {
          fx -= pull.factor * (pos[v].x - pull.centre.x);
          fy -= pull.factor * (pos[v].y - pull.centre.y);
        }
        for (unsigned e = g.offset[v]; e < g.offset[v + 1]; ++e) {
          const Point& q = pos[g.target[e]];
          const double dx = q.x - pos[v].x, dy = q.y - pos[v].y;
          const double f = attraction(std::sqrt(dx * dx + dy * dy), g.length[e], spring);
          fx += f * dx;
          fy += f * dy;
        }
        force_[v] = {fx, fy};
      });
      parallelFor(workers, n, kNodeChunk, [&](std::size_t v) {
        double fx = force_[v].x, fy = force_[v].y;
        const double len = std::sqrt(fx * fx + fy * fy);
        if (!std::isfinite(len)) return;
        if (len > step) {
          fx *= step / len;
          fy *= step / len;
        }
        pos[v].x += fx;
        pos[v].y += fy;
      });
      step *= cooling;
      reporter.advance(n);
    }
  }

 private:
  struct Pull {
    Point centre;
    double factor = 0;
  };

  // Inside a uniform disc of charge Q and radius R the repulsion grows outwards as Q r / R^2.
  // That mean field drives the branches of a tree apart into long spokes with empty wedges
  // between them; cancelling it leaves the local forces to fill the disc evenly.
  static Pull pullToCentroid(const std::vector<Point>& pos, double charge, const Workers* workers) {
    const std::size_t n = pos.size();
    const Point c = centroid(pos, workers);
    const double spread = parallelSum<double>(workers, n, [&](std::size_t v) {
      return (pos[v].x - c.x) * (pos[v].x - c.x) + (pos[v].y - c.y) * (pos[v].y - c.y);
    });
    // R^2 of the uniform disc with the same mean square distance from its centre.
    const double radius2 = 2 * spread / n;
    if (!(radius2 > 0)) return Pull{};
    const double factor = charge / radius2;
    if (!std::isfinite(factor)) return Pull{};
    return Pull{c, factor};
  }

  const Options& o_;
  const Workers& workers_;
  MultipoleTree tree_;
  std::vector<double> charges_;
  std::vector<Point> force_;
};

// Iterations on a level of a component of n nodes: fixedIterations on the finest level, up to
// ten times more for small components (cheap, and they show every tangle), coarsestIterations on
// the coarsest, linear in between; never more than 30 n, as tiny components settle at once and
// a bibliography may hold tens of thousands of them. Bounded, so the run stays O(n log n + m).
unsigned iterationsAt(const Options& o, unsigned level, unsigned coarsest, unsigned n) {
  const double boost = std::min(10.0, std::sqrt(std::max(1.0, 10000.0 / std::max(n, 1u))));
  const double cap = 30.0 * n;
  const double finest = std::min(o.fixedIterations * boost, cap);
  const double top = std::max(finest, std::min<double>(o.coarsestIterations, cap));
  if (coarsest == 0) return static_cast<unsigned>(std::lround(top));
  const double share = static_cast<double>(level) / coarsest;
  return static_cast<unsigned>(std::lround(finest + share * (top - finest)));
}

// Work of one component for the progress, in node iterations; levels shrink about threefold.
double estimatedWork(const Options& o, unsigned n) {
  if (n <= 2) return 1.0;
  return 1.5 * iterationsAt(o, 0, 1, n) * n +
         double(o.coarsestIterations) * std::min(n, o.minGraphSize);
}

// More threads than this are asked for by mistake; each costs a stack and a share of the waits.
constexpr unsigned kMaxThreads = 256;

// Options with every value the layout cannot use replaced by its default, so that no setting
// leads to NaN or endless work.
Options sanitized(Options o) {
  const Options d;
  auto positive = [](double& v, double fallback) {
    if (!(std::isfinite(v) && v > 0)) v = fallback;
  };
  positive(o.unitEdgeLength, d.unitEdgeLength);
  positive(o.componentSpacing, d.componentSpacing);
  positive(o.repulsion, d.repulsion);
  positive(o.coarseStep, d.coarseStep);
  positive(o.refinementStep, d.refinementStep);
  positive(o.finalStep, d.finalStep);
  if (!(o.maxCoarseningRatio > 0 && o.maxCoarseningRatio < 1))
    o.maxCoarseningRatio = d.maxCoarseningRatio;
  if (!(o.fineTuningShare >= 0 && o.fineTuningShare <= 1)) o.fineTuningShare = d.fineTuningShare;
  if (!(o.coarseGravity >= 0 && o.coarseGravity <= 1)) o.coarseGravity = d.coarseGravity;
  o.minGraphSize = std::max(o.minGraphSize, 2u);
  if (o.threads == 0) o.threads = machine::usableCores();
  o.threads = std::min(o.threads, kMaxThreads);
  return o;
}

// Coarsens one connected component, lays it out and refines it level by level.
void layoutComponent(const Options& o, const Workers& workers, LevelGraph g,
                     std::vector<Point>& pos, Random& random, Reporter& reporter) {
  const unsigned n = g.numberOfNodes();
  pos.assign(n, Point{});
  if (n == 2) pos[1] = {1.0, 0.0};
  if (n <= 2) return;
  std::vector<LevelGraph> levels;
  std::vector<SolarSystems> steps;
  levels.push_back(std::move(g));
  while (levels.back().numberOfNodes() > o.minGraphSize) {
    SolarSystems s = partition(levels.back(), random);
    const unsigned coarseSize = s.coarse.numberOfNodes();
    if (coarseSize > o.maxCoarseningRatio * levels.back().numberOfNodes() || coarseSize < 2) break;
    LevelGraph coarse = std::move(s.coarse);
    s.coarse = LevelGraph();
    steps.push_back(std::move(s));
    levels.push_back(std::move(coarse));
  }
  const unsigned coarsest = static_cast<unsigned>(levels.size() - 1);

  LevelRelaxation relax(o, workers);
  const Workers* shared = n >= kParallelNodes ? &workers : nullptr;
  // Each level large enough to share out is renumbered in the order of the quadtree over its
  // first positions, so that nodes near each other in the plane are near each other in memory
  // in every loop of its iterations. order maps the new numbers of the level last renumbered
  // to its old ones (empty: not renumbered).
  std::vector<unsigned> order;
  std::vector<Point> finer;
  auto renumberLevel = [&](unsigned l) {
    order.clear();
    if (levels[l].numberOfNodes() < kParallelNodes) return;
    relax.treeOrder(pos, order);
    const std::vector<unsigned> rank = renumber(levels[l], order, shared);
    finer.resize(pos.size());
    parallelFor(shared, pos.size(), kNodeChunk, [&](std::size_t i) { finer[i] = pos[order[i]]; });
    pos.swap(finer);
    if (l == 0) return;
    // The finer level's systems are nodes of this one.
    for (unsigned& a : steps[l - 1].system) a = rank[a];
  };
  {
    const LevelGraph& top = levels[coarsest];
    const double side = std::sqrt(double(top.numberOfNodes())) * meanLength(top, shared);
    pos.resize(top.numberOfNodes());
    for (Point& p : pos) p = {side * random.uniform(), side * random.uniform()};
    renumberLevel(coarsest);
    relax.run(top, pos, iterationsAt(o, coarsest, coarsest, n),
              o.coarseStep * std::sqrt(double(top.numberOfNodes())),
              coarsest == 0 ? o.fineTuningShare : 0.0, coarsest == 0 ? 0.0 : o.coarseGravity,
              reporter);
  }
  for (unsigned l = coarsest; l-- > 0;) {
    matchEdgeLengths(levels[l + 1], pos, shared);
    placeFromCoarse(levels[l], steps[l], levels[l + 1], pos, finer, random);
    pos.swap(finer);
    levels[l + 1] = LevelGraph();
    steps[l] = SolarSystems();
    renumberLevel(l);
    relax.run(levels[l], pos, iterationsAt(o, l, coarsest, n), o.refinementStep,
              l == 0 ? o.fineTuningShare : 0.0, l == 0 ? 0.0 : o.coarseGravity, reporter);
  }
  matchEdgeLengths(levels[0], pos, shared);
  if (order.empty()) return;
  finer.resize(pos.size());
  parallelFor(shared, pos.size(), kNodeChunk, [&](std::size_t i) { finer[order[i]] = pos[i]; });
  pos.swap(finer);
}

// The component's own graph, of the given nodes in ascending order. Every edge of the input has
// length 1, so the whole graph keeps no lengths.
LevelGraph subgraph(const LevelGraph& whole, const std::vector<unsigned>& nodes,
                    std::vector<unsigned>& local) {
  LevelGraph g;
  std::size_t halfEdges = 0;
  for (unsigned i = 0; i < nodes.size(); ++i) {
    local[nodes[i]] = i;
    halfEdges += whole.offset[nodes[i] + 1] - whole.offset[nodes[i]];
  }
  g.offset.reserve(nodes.size() + 1);
  g.target.reserve(halfEdges);
  for (unsigned v : nodes) {
    for (unsigned k = whole.offset[v]; k < whole.offset[v + 1]; ++k)
      g.target.push_back(local[whole.target[k]]);
    g.offset.push_back(static_cast<unsigned>(g.target.size()));
  }
  g.length.assign(halfEdges, 1.0);
  g.mass.assign(nodes.size(), 1.0);
  return g;
}

// The connected components: members[start[c] .. start[c + 1]) are the nodes of component c in
// ascending order, components numbered by their smallest node.
struct Components {
  std::vector<unsigned> component, members, start{0};
  unsigned count() const { return static_cast<unsigned>(start.size() - 1); }
  unsigned size(unsigned c) const { return start[c + 1] - start[c]; }
};

Components findComponents(const LevelGraph& whole, unsigned n) {
  Components cs;
  cs.component.assign(n, n);
  cs.members.reserve(n);
  for (unsigned root = 0; root < n; ++root) {
    if (cs.component[root] != n) continue;
    const unsigned id = cs.count();
    cs.component[root] = id;
    cs.members.push_back(root);
    // Breadth first.
    for (std::size_t head = cs.start.back(); head < cs.members.size(); ++head) {
      const unsigned v = cs.members[head];
      for (unsigned k = whole.offset[v]; k < whole.offset[v + 1]; ++k) {
        const unsigned w = whole.target[k];
        if (cs.component[w] == n) {
          cs.component[w] = id;
          cs.members.push_back(w);
        }
      }
    }
    std::sort(cs.members.begin() + cs.start.back(), cs.members.end());
    cs.start.push_back(static_cast<unsigned>(cs.members.size()));
  }
  return cs;
}

// Lays out each component on its own, at the origin, into `result` (by node) and `boxes`.
class ComponentPlacer {
 public:
  ComponentPlacer(const Options& o, const Workers& workers, const LevelGraph& whole,
                  const Components& cs, std::vector<Point>& result, std::vector<Box>& boxes)
      : o_(o),
        workers_(workers),
        whole_(whole),
        cs_(cs),
        result_(result),
        boxes_(boxes),
        local_(whole.numberOfNodes()) {}

  double work(unsigned c) const { return estimatedWork(o_, cs_.size(c)); }

  // Components write only to their own nodes' entries, so that several can be placed at once.
  void place(unsigned c, Reporter& rep) {
    const std::vector<unsigned> nodes(cs_.members.begin() + cs_.start[c],
                                      cs_.members.begin() + cs_.start[c + 1]);
    // Each component draws from its own stream, so components do not change each other.
    Random random(o_.seed * 0x9e3779b97f4a7c15ULL + nodes.front());
    std::vector<Point> pos;
    layoutComponent(o_, workers_, subgraph(whole_, nodes, local_), pos, random, rep);
    // Never expected; but a drawing with a NaN in it is worse than a plain grid.
    if (!std::all_of(pos.begin(), pos.end(),
                     [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); })) {
      const unsigned side = static_cast<unsigned>(std::ceil(std::sqrt(double(pos.size()))));
      for (unsigned i = 0; i < pos.size(); ++i) pos[i] = {double(i % side), double(i / side)};
    }
    double minX = pos[0].x, maxX = minX, minY = pos[0].y, maxY = minY;
    for (const Point& p : pos) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    for (unsigned i = 0; i < nodes.size(); ++i)
      result_[nodes[i]] = {pos[i].x - minX, pos[i].y - minY};
    boxes_[c] = {maxX - minX, maxY - minY};
  }

  // Every component, in order. Small components (a bibliography may have tens of thousands) go
  // side by side in runs, each a small share of the work; the progress moves on after each run.
  // Throws Cancelled.
  void placeAll(Reporter& reporter, double total) {
    const MultilevelLayout::Progress silent;
    const double runWork = total / 200;
    const unsigned components = cs_.count();
    for (unsigned c = 0; c < components;) {
      unsigned end = c;
      double sum = 0;
      while (o_.threads > 1 && end < components && cs_.size(end) <= kSmallComponent &&
             (end == c || sum < runWork))
        sum += work(end++);
      // One component alone keeps its progress on the way.
      if (end <= c + 1) {
        reporter.beginComponent(work(c));
        place(c, reporter);
        ++c;
        continue;
      }
      workers_.forEach(end - c, 1, [&](std::size_t i) {
        Reporter quiet(silent, 1.0);
        place(static_cast<unsigned>(c + i), quiet);
      });
      for (; c < end; ++c) {
        reporter.beginComponent(work(c));
        reporter.advance(work(c));
      }
    }
  }

 private:
  const Options& o_;
  const Workers& workers_;
  const LevelGraph& whole_;
  const Components& cs_;
  std::vector<Point>& result_;
  std::vector<Box>& boxes_;
  std::vector<unsigned> local_;
};

void checkEndpoints(unsigned numberOfNodes,
                    const std::vector<std::pair<unsigned, unsigned>>& edges) {
  for (const auto& e : edges)
    if (e.first >= numberOfNodes || e.second >= numberOfNodes)
      throw std::invalid_argument("edge (" + std::to_string(e.first) + ", " +
                                  std::to_string(e.second) + ") has an endpoint beyond the " +
                                  std::to_string(numberOfNodes) + " nodes");
}

}  // namespace

bool MultilevelLayout::call(unsigned numberOfNodes,
                            const std::vector<std::pair<unsigned, unsigned>>& edges,
                            std::vector<Point>& positions, const Progress& progress) const {
  checkEndpoints(numberOfNodes, edges);
  const unsigned n = numberOfNodes;
  LevelGraph whole = LevelGraph::fromEdges(n, edges, 1.0);
  std::vector<double>().swap(whole.length);
  const Components cs = findComponents(whole, n);

  const Options o = sanitized(options_);
  double total = 0;
  for (unsigned c = 0; c < cs.count(); ++c) total += estimatedWork(o, cs.size(c));
  Reporter reporter(progress, total);
  const Workers workers(o.threads, o.yielding);
  std::vector<Point> result(n);
  std::vector<Box> boxes(cs.count());
  try {
    ComponentPlacer(o, workers, whole, cs, result, boxes).placeAll(reporter, total);
  } catch (const Cancelled&) {
    return false;
  }
  // The components packed side by side, then scaled to the unit edge length.
  const std::vector<Point> corners = packBoxes(boxes, o.componentSpacing);
  const double unit = o.unitEdgeLength;
  for (unsigned v = 0; v < n; ++v) {
    const Point& corner = corners[cs.component[v]];
    result[v] = {unit * (corner.x + result[v].x), unit * (corner.y + result[v].y)};
  }
  if (progress && !progress(1000, 1000)) return false;
  positions.swap(result);
  return true;
}

}  // namespace fm3
}  // namespace nrv
