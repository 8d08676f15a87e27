// The layout on hostile graphs and point sets: huge, degenerate, and more threads than work.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "norvane/layout/fm3/multilevel.h"
#include "norvane/layout/fm3/multipoletree.h"

namespace nrv {
namespace fm3 {
namespace {

using Edges = std::vector<std::pair<unsigned, unsigned>>;

// Sizes that take long under the sanitizers run in the plain build only.
#define SKIP_WHEN_SANITIZED() \
  if (ZB_LIMITS_SANITIZED) GTEST_SKIP() << "heavy: runs in the plain build"

bool finite(const std::vector<Point>& pos) {
  for (const Point& p : pos)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

// Laid out with one thread and with every core: finite, and the same to the last bit.
void expectFiniteAndIndependentOfThreads(unsigned n, const Edges& edges, Options o = Options()) {
  std::vector<Point> one, all;
  o.threads = 1;
  ASSERT_TRUE(MultilevelLayout(o).call(n, edges, one));
  ASSERT_EQ(one.size(), n);
  EXPECT_TRUE(finite(one));
  o.threads = 0;
  ASSERT_TRUE(MultilevelLayout(o).call(n, edges, all));
  ASSERT_EQ(all.size(), n);
  for (unsigned v = 0; v < n; ++v) {
    ASSERT_EQ(one[v].x, all[v].x) << "node " << v;
    ASSERT_EQ(one[v].y, all[v].y) << "node " << v;
  }
}

TEST(LayoutLimitsTest, MillionNodesWithoutEdges) {
  SKIP_WHEN_SANITIZED();
  expectFiniteAndIndependentOfThreads(1000000, {});
}

TEST(LayoutLimitsTest, StarOfDegreeHundredThousand) {
  SKIP_WHEN_SANITIZED();
  Edges star;
  for (unsigned v = 1; v <= 100000; ++v) star.emplace_back(0, v);
  expectFiniteAndIndependentOfThreads(100001, star);
}

TEST(LayoutLimitsTest, TenThousandPointsAtOnePlace) {
  // Every point in one leaf at the depth limit: exact sums, pushed apart by their indices.
  SKIP_WHEN_SANITIZED();
  std::vector<Point> points(10000, Point{3, 4});
  points.push_back({5, 5});
  const std::vector<double> charges(points.size(), 1.0);
  std::vector<Point> one, all;
  MultipoleTree(4, 0.6, 16, 1).repulsion(points, charges, one);
  MultipoleTree(4, 0.6, 16, 15).repulsion(points, charges, all);
  EXPECT_TRUE(finite(one));
  ASSERT_EQ(all.size(), one.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    ASSERT_EQ(one[i].x, all[i].x) << "point " << i;
    ASSERT_EQ(one[i].y, all[i].y) << "point " << i;
  }
}

}  // namespace
}  // namespace fm3
}  // namespace nrv
