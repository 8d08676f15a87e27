// The multilevel layout on generated graph families: invariants of the drawings, not coordinates.
#include "norvane/layout/fm3/multilevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace nrv {
namespace fm3 {
namespace {

using Edges = std::vector<std::pair<unsigned, unsigned>>;

// The generators return a Family: a node count with an edge list over the ids 0 to n - 1, and a
// name for test traces. layOut runs the multilevel layout on one, and components, stress and
// crossings measure the graph or its drawing independently of the layout code. Most tests combine
// these to check properties such as spacing, edge length, folding and packing. Others compare
// whole runs for bit-equal coordinates, or call the layout directly for degenerate input, errors,
// progress and cancelling.
struct Family {
  std::string name;
  unsigned n;
  Edges edges;
};

Family path(unsigned n) {
  Family f{"path " + std::to_string(n), n, {}};
  for (unsigned v = 1; v < n; ++v) f.edges.emplace_back(v - 1, v);
  return f;
}

// Node (x, y) has id y * w + x. A 20x20 grid has 400 nodes and 2 * 20 * 19 = 760 edges.
Family grid(unsigned w, unsigned h) {
  Family f{"grid " + std::to_string(w) + "x" + std::to_string(h), w * h, {}};
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      if (x + 1 < w) f.edges.emplace_back(y * w + x, y * w + x + 1);
      if (y + 1 < h) f.edges.emplace_back(y * w + x, (y + 1) * w + x);
    }
  return f;
}

// Grows the tree level by level. f.n starts at 1 for the root and doubles as the next free id, so
// arity 2 and depth 7 give 255 nodes.
Family tree(unsigned arity, unsigned depth) {
  Family f{"tree " + std::to_string(arity) + "-ary depth " + std::to_string(depth), 1, {}};
  std::vector<unsigned> frontier{0};
  for (unsigned d = 0; d < depth; ++d) {
    std::vector<unsigned> next;
    for (unsigned parent : frontier)
      for (unsigned c = 0; c < arity; ++c) {
        f.edges.emplace_back(parent, f.n);
        // The id is advanced only here, after the edge above has used it.
        next.push_back(f.n++);
      }
    frontier.swap(next);
  }
  return f;
}

// Node v > 0 hangs below a uniformly drawn earlier node.
Family randomTree(unsigned n, std::uint64_t seed) {
  // Every node has exactly one earlier parent, so the result is connected and free of cycles.
  Family f{"random tree " + std::to_string(n), n, {}};
  Random random(seed);
  for (unsigned v = 1; v < n; ++v) f.edges.emplace_back(random.below(v), v);
  return f;
}

Family complete(unsigned n) {
  Family f{"complete " + std::to_string(n), n, {}};
  for (unsigned u = 0; u < n; ++u)
    for (unsigned v = u + 1; v < n; ++v) f.edges.emplace_back(u, v);
  return f;
}

// Disjoint union; the parts' nodes are interleaved so that components are not id ranges.
Family disjointUnion(const std::vector<Family>& parts, unsigned isolated) {
  Family f{"union", 0, {}};
  unsigned total = isolated;
  for (const Family& p : parts) total += p.n;
  std::vector<unsigned> id(total);
  std::iota(id.begin(), id.end(), 0u);
  // Swapping entries only permutes the ids, so each one stays unique whatever the multiplier does.
  for (unsigned i = 0; i < total; ++i) std::swap(id[i], id[(i * 7919u + 13u) % total]);
  unsigned offset = 0;
  for (const Family& p : parts) {
    // A part owns the slots from offset to offset + p.n - 1. The slots after the last part get no
    // edges and are the isolated nodes.
    for (const auto& e : p.edges) f.edges.emplace_back(id[offset + e.first], id[offset + e.second]);
    offset += p.n;
  }
  f.n = total;
  return f;
}

Family multigraph() {
  Family f = path(30);
  f.name = "cycle with parallel edges and self-loops";
  f.edges.emplace_back(29, 0);
  // The copy is needed: a vector must not insert a range of itself, since growing would invalidate
  // the iterators. The 30 cycle edges become 60, and ten self-loops follow.
  const Edges once = f.edges;
  f.edges.insert(f.edges.end(), once.begin(), once.end());
  for (unsigned v = 0; v < 30; v += 3) f.edges.emplace_back(v, v);
  return f;
}

std::vector<Family> families() {
  return {path(2),      path(60),
          grid(20, 20), tree(2, 7),
          tree(6, 3),   complete(12),
          multigraph(), disjointUnion({grid(6, 6), path(10), complete(5), tree(3, 3)}, 7)};
}

// Builds a new layout object for each run, so two runs share no state through it. A failed run is
// reported, but the positions are still returned.
std::vector<Point> layOut(const Family& f, Options o = Options()) {
  std::vector<Point> pos;
  EXPECT_TRUE(MultilevelLayout(o).call(f.n, f.edges, pos));
  EXPECT_EQ(pos.size(), f.n);
  return pos;
}

// Union-find with path halving. The result for a node is the id of its component's root, not a
// dense number, so anything indexed by it needs f.n entries.
std::vector<unsigned> components(const Family& f) {
  std::vector<unsigned> parent(f.n);
  std::iota(parent.begin(), parent.end(), 0u);
  auto find = [&](unsigned v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const auto& e : f.edges) parent[find(e.first)] = find(e.second);
  std::vector<unsigned> c(f.n);
  for (unsigned v = 0; v < f.n; ++v) c[v] = find(v);
  return c;
}

// Normalised stress over all pairs of a connected graph, weights 1 / d^2, after the best
// uniform scaling: 0 when distances in the plane are graph distances.
double stress(const Family& f, const std::vector<Point>& pos) {
  std::vector<std::vector<unsigned>> adjacent(f.n);
  for (const auto& e : f.edges) {
    adjacent[e.first].push_back(e.second);
    adjacent[e.second].push_back(e.first);
  }
  double a = 0, b = 0, pairs = 0;
  // Holds the distance plus one, so that 0 can mean not yet reached; d below takes the one off
  // again.
  std::vector<unsigned> hops(f.n), queue;
  for (unsigned s = 0; s < f.n; ++s) {
    std::fill(hops.begin(), hops.end(), 0u);
    // The vector serves as the breadth-first queue and is never popped, so afterwards it lists
    // exactly the nodes reached from s.
    queue.assign(1, s);
    hops[s] = 1;
    for (std::size_t head = 0; head < queue.size(); ++head)
      for (unsigned w : adjacent[queue[head]])
        if (hops[w] == 0) {
          hops[w] = hops[queue[head]] + 1;
          queue.push_back(w);
        }
    // Each pair is met from both ends, which doubles all three sums and leaves the result
    // unchanged.
    for (unsigned t : queue) {
      if (t == s) continue;
      const double d = hops[t] - 1.0, r = std::hypot(pos[s].x - pos[t].x, pos[s].y - pos[t].y);
      a += r / d;
      b += r * r / (d * d);
      pairs += 1;
    }
  }
  // The sum of (s * r / d - 1)^2 is smallest at s = a / b, where it equals pairs - a * a / b;
  // dividing by pairs gives this. If every r is 10 * d, then a = 10 * pairs and b = 100 * pairs,
  // and the stress is 0. The nodes must not all lie in one point, or b is 0.
  return 1 - a * a / (b * pairs);
}

// Segments ab and cd cross when each has its ends strictly on opposite sides of the other. For
// (0,0)-(2,2) and (0,2)-(2,0) the four values are -4, 4, 4 and -4, so they cross. Touching or
// collinear segments give a 0 and do not count.
bool properlyCross(Point a, Point b, Point c, Point d) {
  auto side = [](Point p, Point q, Point r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Compares every pair of edges, so the cost grows with the square of their number; a 45x45 grid
// already means 7.8 million pairs.
unsigned crossings(const Family& f, const std::vector<Point>& pos) {
  unsigned count = 0;
  for (std::size_t i = 0; i < f.edges.size(); ++i)
    for (std::size_t j = i + 1; j < f.edges.size(); ++j) {
      const auto e = f.edges[i], g = f.edges[j];
      // Edges with a common end meet there in any drawing, so they are left out; this also covers
      // parallel edges and self-loops.
      if (e.first == g.first || e.first == g.second || e.second == g.first || e.second == g.second)
        continue;
      count += properlyCross(pos[e.first], pos[e.second], pos[g.first], pos[g.second]);
    }
  return count;
}

TEST(MultilevelLayoutTest, FamiliesGiveFiniteDistinctDeterministicPositions) {
  for (const Family& f : families()) {
    SCOPED_TRACE(f.name);
    const std::vector<Point> pos = layOut(f);
    for (const Point& p : pos) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    std::vector<std::pair<double, double>> sorted;
    for (const Point& p : pos) sorted.emplace_back(p.x, p.y);
    std::sort(sorted.begin(), sorted.end());
    double closest = INFINITY;
    // After sorting by x, the inner loop can stop as soon as the x gap alone reaches the closest
    // distance so far, which avoids comparing all pairs.
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
      for (std::size_t j = i + 1; j < sorted.size() && sorted[j].first - sorted[i].first < closest;
           ++j)
        closest = std::min(closest, std::hypot(sorted[j].first - sorted[i].first,
                                               sorted[j].second - sorted[i].second));
    // Nodes stay at least a small share of an edge length apart (unit edge length 10).
    EXPECT_GT(closest, 0.05);
    const std::vector<Point> again = layOut(f);
    // Compared exactly, as a repeated run must give the same bits and not just a similar drawing.
    for (unsigned v = 0; v < f.n; ++v) {
      ASSERT_EQ(pos[v].x, again[v].x) << "node " << v;
      ASSERT_EQ(pos[v].y, again[v].y) << "node " << v;
    }
  }
}

TEST(MultilevelLayoutTest, EdgesAverageTheUnitLengthInEachComponent) {
  // Each of these graphs is connected, so the mean over all edges is the mean of its one
  // component.
  for (const Family& f : {grid(20, 20), tree(2, 7), complete(12), multigraph()}) {
    SCOPED_TRACE(f.name);
    Options o;
    o.unitEdgeLength = 4;
    const std::vector<Point> pos = layOut(f, o);
    double sum = 0;
    for (const auto& e : f.edges)
      if (e.first != e.second)
        sum += std::hypot(pos[e.first].x - pos[e.second].x, pos[e.first].y - pos[e.second].y);
    // Parallel edges count once in the layout but twice here, which does not move the mean.
    unsigned proper = 0;
    // Self-loops have no length and are left out of the count as well as the sum.
    for (const auto& e : f.edges) proper += e.first != e.second;
    EXPECT_NEAR(sum / proper, 4.0, 0.04);
  }
}

TEST(MultilevelLayoutTest, ComponentsArePackedWithoutOverlap) {
  const Family f = disjointUnion({grid(6, 6), path(10), complete(5), tree(3, 3), path(2)}, 7);
  const std::vector<Point> pos = layOut(f);
  const std::vector<unsigned> comp = components(f);
  struct Box {
    // Starts inside out, so the first node sets all four sides. An isolated node ends up with a
    // box that is a single point.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  };
  std::vector<Box> boxes(f.n);
  for (unsigned v = 0; v < f.n; ++v) {
    Box& b = boxes[comp[v]];
    b.x0 = std::min(b.x0, pos[v].x);
    b.y0 = std::min(b.y0, pos[v].y);
    b.x1 = std::max(b.x1, pos[v].x);
    b.y1 = std::max(b.y1, pos[v].y);
  }
  // Sorting and removing duplicates leaves one root id per component, which picks out the boxes
  // that were filled.
  std::vector<unsigned> roots(comp);
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  // Five connected parts and seven isolated nodes, each a component of its own.
  ASSERT_EQ(roots.size(), 5u + 7u);
  for (std::size_t i = 0; i < roots.size(); ++i)
    for (std::size_t j = i + 1; j < roots.size(); ++j) {
      const Box& a = boxes[roots[i]];
      const Box& b = boxes[roots[j]];
      // A gap on one axis is enough. The comparisons are strict, so boxes that merely touch count
      // as overlapping.
      const bool apart = a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0;
      EXPECT_TRUE(apart) << "components of nodes " << roots[i] << " and " << roots[j];
    }
}

TEST(MultilevelLayoutTest, GridsAndTreesAreNotFolded) {
  // At most 0.05 crossings per edge; a folded drawing of these has hundreds.
  const struct {
    Family f;
    unsigned maxCrossings;
  } cases[] = {{grid(20, 20), 5}, {grid(40, 10), 5}, {tree(2, 7), 12}, {path(60), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f.name);
    EXPECT_LE(crossings(c.f, layOut(c.f)), c.maxCrossings);
  }
}

TEST(MultilevelLayoutTest, LargerGridsAndTreesAreNotFoldedByThePullToTheCentre) {
  // Big enough for coarse levels that are pulled to the centre; a narrow grid is the shape
  // such a pull would fold.
  const struct {
    Family f;
    unsigned maxCrossings;
  } cases[] = {{grid(80, 20), 10}, {grid(45, 45), 10}, {randomTree(2000, 3), 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f.name);
    EXPECT_LE(crossings(c.f, layOut(c.f)), c.maxCrossings);
  }
}

TEST(MultilevelLayoutTest, RandomTreesFillThePlaneInsteadOfGrowingSpokes) {
  // Spokes stretch the distances between branches against those within them. One drawing
  // varies by a few percent with the seed, so the means over several seeds are compared.
  for (std::uint64_t tree : {1, 2}) {
    const Family f = randomTree(2000, tree);
    SCOPED_TRACE(tree);
    double pulled = 0, free = 0;
    for (unsigned seed = 1; seed <= 5; ++seed) {
      Options o;
      o.seed = seed;
      pulled += stress(f, layOut(f, o));
      // Changed on the same options after the first run, so both drawings share the seed and
      // differ only in this pull.
      o.coarseGravity = 0;
      free += stress(f, layOut(f, o));
    }
    // Both sums cover the same five seeds, so comparing them compares the means: the pull must
    // lower the stress by more than 3 percent.
    EXPECT_LT(pulled, 0.97 * free);
  }
}

TEST(MultilevelLayoutTest, PositionsDoNotDependOnTheNumberOfThreads) {
  // Large enough for the levels and the quadtree to be shared out over the threads; few
  // iterations, as the drawings need not be good.
  const std::vector<Family> large = {
      grid(100, 100), randomTree(12000, 5), tree(3, 9),
      disjointUnion({grid(70, 70), randomTree(9000, 2), path(60), complete(12)}, 40)};
  for (const Family& f : large) {
    SCOPED_TRACE(f.name);
    Options o;
    o.fixedIterations = 15;
    o.coarsestIterations = 30;
    // The single-threaded run is the reference that the other thread counts must match bit for
    // bit.
    o.threads = 1;
    const std::vector<Point> one = layOut(f, o);
    for (unsigned threads : {2u, 7u}) {
      SCOPED_TRACE(threads);
      o.threads = threads;
      const std::vector<Point> many = layOut(f, o);
      ASSERT_EQ(many.size(), one.size());
      for (unsigned v = 0; v < f.n; ++v) {
        ASSERT_EQ(one[v].x, many[v].x) << "node " << v;
        ASSERT_EQ(one[v].y, many[v].y) << "node " << v;
      }
    }
  }
}

TEST(MultilevelLayoutTest, AnyThreadCountGivesTheSinglyThreadedResult) {
  // 0 stands for every core; more threads than nodes leave most of them idle.
  for (const Family& f : {grid(20, 20), path(2), complete(5)}) {
    SCOPED_TRACE(f.name);
    Options o;
    o.threads = 1;
    const std::vector<Point> one = layOut(f, o);
    // For path(2) the middle case is three threads for two nodes.
    for (unsigned threads : {0u, f.n + 1, 100000u}) {
      o.threads = threads;
      const std::vector<Point> other = layOut(f, o);
      for (unsigned v = 0; v < f.n; ++v) {
        ASSERT_EQ(one[v].x, other[v].x) << threads << " threads, node " << v;
        ASSERT_EQ(one[v].y, other[v].y) << threads << " threads, node " << v;
      }
    }
  }
}

TEST(MultilevelLayoutTest, DegenerateGraphs) {
  // Starts with an entry, so the check below shows that an empty graph clears the vector.
  std::vector<Point> pos{{1, 2}};
  ASSERT_TRUE(MultilevelLayout().call(0, {}, pos));
  EXPECT_TRUE(pos.empty());

  ASSERT_TRUE(MultilevelLayout().call(1, {{0, 0}}, pos));
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_TRUE(std::isfinite(pos[0].x) && std::isfinite(pos[0].y));

  // Only isolated nodes: distinct places, at least a quarter of an edge length apart.
  ASSERT_TRUE(MultilevelLayout().call(100, {}, pos));
  for (unsigned u = 0; u < 100; ++u)
    for (unsigned v = u + 1; v < 100; ++v)
      ASSERT_GE(std::hypot(pos[u].x - pos[v].x, pos[u].y - pos[v].y), 2.49) << u << " " << v;
}

TEST(MultilevelLayoutTest, MillionIsolatedNodesAreFinite) {
  std::vector<Point> pos;
  // The self-loop leaves node 5 on its own, while 7 and 8 form the only component with two nodes.
  ASSERT_TRUE(MultilevelLayout().call(1000000, {{5, 5}, {7, 8}}, pos));
  ASSERT_EQ(pos.size(), 1000000u);
  for (const Point& p : pos) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(MultilevelLayoutTest, EdgeBeyondTheNodesIsRejected) {
  std::vector<Point> pos;
  try {
    MultilevelLayout().call(3, {{0, 1}, {2, 3}}, pos);
    // Reached only if the call did not throw. FAIL returns from the test instead of throwing, so
    // the handler below does not catch it.
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "edge (2, 3) has an endpoint beyond the 3 nodes");
  }
}

TEST(MultilevelLayoutTest, ProgressRisesToTheEndAndCancelLeavesPositions) {
  const Family f = disjointUnion({grid(15, 15), tree(3, 4)}, 3);
  std::vector<int> seen;
  std::vector<Point> pos;
  ASSERT_TRUE(MultilevelLayout().call(f.n, f.edges, pos, [&](int done, int total) {
    EXPECT_EQ(total, 1000);
    seen.push_back(done);
    return true;
  }));
  ASSERT_GE(seen.size(), 10u);
  // Repeated values are allowed; only a step backwards fails.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 1000);

  // Cancels once at the very first report and once halfway through. Both lie below the number of
  // calls in the full run, so the cancel does happen.
  for (std::size_t stopAt : {std::size_t(0), seen.size() / 2}) {
    SCOPED_TRACE(stopAt);
    std::vector<Point> untouched{{1, 2}};
    std::size_t calls = 0;
    // Returns true for the first stopAt calls and false for the next. The count of stopAt + 1 then
    // shows that nothing is reported after the refusal.
    EXPECT_FALSE(MultilevelLayout().call(f.n, f.edges, untouched,
                                         [&](int, int) { return calls++ < stopAt; }));
    EXPECT_EQ(calls, stopAt + 1);
    // The marker entry must survive with its size and value, so results may reach the caller's
    // vector only on success.
    ASSERT_EQ(untouched.size(), 1u);
    EXPECT_EQ(untouched[0].x, 1);
  }
}

}  // namespace
}  // namespace fm3
}  // namespace nrv
