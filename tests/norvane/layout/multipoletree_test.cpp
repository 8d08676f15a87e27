// The multipole repulsion against the exact sum over all pairs.
#include "norvane/layout/fm3/multipoletree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace nrv {
namespace fm3 {
namespace {

// The O(n^2) reference: sum over j != i of q_j (p_i - p_j) / |p_i - p_j|^2.
std::vector<Point> exactRepulsion(const std::vector<Point>& p, const std::vector<double>& q) {
  std::vector<Point> f(p.size());
  for (std::size_t i = 0; i < p.size(); ++i)
    for (std::size_t j = 0; j < p.size(); ++j) {
      if (i == j) continue;
      const double dx = p[i].x - p[j].x, dy = p[i].y - p[j].y, d2 = dx * dx + dy * dy;
      f[i].x += q[j] * dx / d2;
      f[i].y += q[j] * dy / d2;
    }
  return f;
}

// Root mean square of the error over that of the exact forces.
double relativeError(const std::vector<Point>& approx, const std::vector<Point>& exact) {
  double err = 0, norm = 0;
  for (std::size_t i = 0; i < exact.size(); ++i) {
    err += std::pow(approx[i].x - exact[i].x, 2) + std::pow(approx[i].y - exact[i].y, 2);
    norm += exact[i].x * exact[i].x + exact[i].y * exact[i].y;
  }
  return std::sqrt(err / norm);
}

struct Cloud {
  std::string name;
  std::vector<Point> points;
  std::vector<double> charges;
};

std::vector<Cloud> clouds() {
  std::vector<Cloud> all;
  Random random(7);
  Cloud uniform{"uniform square", {}, {}};
  for (int i = 0; i < 2000; ++i) {
    uniform.points.push_back({random.uniform() * 100, random.uniform() * 100});
    uniform.charges.push_back(1.0);
  }
  all.push_back(uniform);
  // Dense clusters far apart, with unequal charges: deep, unbalanced trees.
  Cloud clusters{"clusters", {}, {}};
  for (int c = 0; c < 5; ++c)
    for (int i = 0; i < 300; ++i) {
      const double r = std::pow(random.uniform(), 2) * (c + 1), a = 6.283 * random.uniform();
      clusters.points.push_back({1000.0 * c + r * std::cos(a), 300.0 * (c % 2) + r * std::sin(a)});
      clusters.charges.push_back(1.0 + 9 * random.uniform());
    }
  all.push_back(clusters);
  Cloud grid{"grid", {}, {}};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      grid.points.push_back({double(x), double(y)});
      grid.charges.push_back(1.0);
    }
  all.push_back(grid);
  Cloud line{"line", {}, {}};
  for (int i = 0; i < 1000; ++i) {
    line.points.push_back({i * 0.5, 3.0});
    line.charges.push_back(i % 3 + 1.0);
  }
  all.push_back(line);
  return all;
}

TEST(MultipoleTreeTest, FarFieldMatchesExactSum) {
  for (const Cloud& cloud : clouds()) {
    SCOPED_TRACE(cloud.name);
    const std::vector<Point> exact = exactRepulsion(cloud.points, cloud.charges);
    std::vector<Point> force;
    MultipoleTree(4, 0.6, 16).repulsion(cloud.points, cloud.charges, force);
    const double low = relativeError(force, exact);
    EXPECT_LT(low, 1e-2);
    // More terms and a stricter opening criterion must bring the error down.
    MultipoleTree(10, 0.4, 16).repulsion(cloud.points, cloud.charges, force);
    const double high = relativeError(force, exact);
    EXPECT_LT(high, 1e-6);
    EXPECT_LT(high, low);
  }
}

TEST(MultipoleTreeTest, LeavesOfOnePointStillApproximateWell) {
  // leafSize 1 sends every far interaction through the per-point series.
  const Cloud cloud = clouds()[0];
  const std::vector<Point> exact = exactRepulsion(cloud.points, cloud.charges);
  std::vector<Point> force;
  MultipoleTree(6, 0.5, 1).repulsion(cloud.points, cloud.charges, force);
  EXPECT_LT(relativeError(force, exact), 1e-3);
}

TEST(MultipoleTreeTest, CoincidentPointsPushApartWithFiniteForces) {
  // Ten points on one spot among others: a leaf of coincident points at the depth limit.
  std::vector<Point> points(10, Point{5, 5});
  for (int i = 0; i < 50; ++i) points.push_back({double(i % 7), double(i / 7)});
  const std::vector<double> charges(points.size(), 1.0);
  std::vector<Point> force;
  MultipoleTree(4, 0.6, 4).repulsion(points, charges, force);
  ASSERT_EQ(force.size(), points.size());
  for (const Point& f : force) {
    EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y));
  }
  for (int i = 0; i < 10; ++i)
    for (int j = i + 1; j < 10; ++j)
      EXPECT_FALSE(force[i].x == force[j].x && force[i].y == force[j].y) << i << " " << j;
  // Two points at one place go opposite ways.
  std::vector<Point> pair{{1, 1}, {1, 1}};
  MultipoleTree(4, 0.6, 16).repulsion(pair, {1.0, 1.0}, force);
  EXPECT_GT(std::hypot(force[0].x, force[0].y), 0);
  EXPECT_DOUBLE_EQ(force[0].x, -force[1].x);
  EXPECT_DOUBLE_EQ(force[0].y, -force[1].y);
}

TEST(MultipoleTreeTest, ForcesDoNotDependOnTheNumberOfThreads) {
  // Enough points for the large cells to be split by all threads and for many subtrees.
  Random random(11);
  std::vector<Point> points;
  std::vector<double> charges;
  for (int i = 0; i < 60000; ++i) {
    const double r = std::pow(random.uniform(), 2) * 500, a = 6.283 * random.uniform();
    points.push_back({(i % 3) * 2000.0 + r * std::cos(a), r * std::sin(a)});
    charges.push_back(1.0 + (i % 5));
  }
  // A heap of coincident points between the clusters.
  for (int i = 0; i < 300; ++i) {
    points.push_back({1000.0, 700.0});
    charges.push_back(1.0);
  }
  std::vector<Point> one, many;
  MultipoleTree(4, 0.6, 16, 1).repulsion(points, charges, one);
  for (unsigned threads : {2u, 7u}) {
    SCOPED_TRACE(threads);
    MultipoleTree tree(4, 0.6, 16, threads);
    // Twice, as the buffers kept from the first call must not change the second.
    for (int call = 0; call < 2; ++call) {
      tree.repulsion(points, charges, many);
      ASSERT_EQ(many.size(), one.size());
      for (std::size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(one[i].x, many[i].x) << "point " << i;
        ASSERT_EQ(one[i].y, many[i].y) << "point " << i;
      }
    }
  }
  // And the approximation holds on a sample of the points.
  double err = 0, norm = 0;
  for (std::size_t i = 0; i < points.size(); i += 97) {
    Point exact;
    for (std::size_t j = 0; j < points.size(); ++j) {
      const double dx = points[i].x - points[j].x, dy = points[i].y - points[j].y;
      const double d2 = dx * dx + dy * dy;
      if (d2 == 0) continue;
      exact.x += charges[j] * dx / d2;
      exact.y += charges[j] * dy / d2;
    }
    if (points[i].x == 1000.0 && points[i].y == 700.0) continue;
    err += std::pow(one[i].x - exact.x, 2) + std::pow(one[i].y - exact.y, 2);
    norm += exact.x * exact.x + exact.y * exact.y;
  }
  EXPECT_LT(std::sqrt(err / norm), 1e-2);
}

TEST(MultipoleTreeTest, EmptyAndSinglePointGiveNoForce) {
  std::vector<Point> force{{1, 1}};
  MultipoleTree(4, 0.6, 16).repulsion({}, {}, force);
  EXPECT_TRUE(force.empty());
  MultipoleTree(4, 0.6, 16).repulsion({{3, 4}}, {1.0}, force);
  ASSERT_EQ(force.size(), 1u);
  EXPECT_EQ(force[0].x, 0);
  EXPECT_EQ(force[0].y, 0);
}

}  // namespace
}  // namespace fm3
}  // namespace nrv
