// Repulsive forces of point charges by multipole expansions on a reduced quadtree.
#ifndef NORVANE_LAYOUT_FM3_MULTIPOLETREE_H
#define NORVANE_LAYOUT_FM3_MULTIPOLETREE_H

#include <utility>
#include <vector>

#include "norvane/layout/fm3/geometry.h"

namespace nrv {
namespace fm3 {

/// Computes, for every point i, the repulsion sum over j != i of q_j (p_i - p_j) / |p_i - p_j|^2
/// (the field of logarithmic potentials in the plane).
///
/// The points are sorted into a reduced quadtree: every cell is the bounding box of its points,
/// split into quadrants until at most `leafSize` points remain, so no cell has a single child.
/// Each cell holds the multipole expansion of its charges up to `order`, built at the leaves
/// and shifted upwards. Cells are then paired from the root down: a target and a source that
/// are well separated ((radius of one + radius of other) < theta * distance of centres) meet
/// through the source's expansion, turned into a local expansion of the target that is later
/// shifted down to its leaves (a leaf of few points takes the series point by point); other
/// pairs are split, the larger cell first, and two leaves that are not separated interact
/// exactly. Points that coincide push each other apart in a direction derived from their
/// indices. O(n log n) for points spread as in a layout; the buffers are kept between calls.
class MultipoleTree {
 public:
  /// Values outside order 1..20, theta 0.05..0.95 and leafSize >= 1 are moved into range.
  MultipoleTree(unsigned order, double theta, unsigned leafSize);

  /// Sets force[i] to the repulsion on point i; force is resized to points.size().
  /// charges has one entry per point.
  void repulsion(const std::vector<Point>& points, const std::vector<double>& charges,
                 std::vector<Point>& force);

 private:
  struct Charge {
    double x, y, q;
  };
  struct Cell {
    double cx, cy, radius;
    unsigned first, count;    // range in index_
    unsigned firstChild = 0;  // children are contiguous
    unsigned childCount = 0;
  };

  void build(const std::vector<Point>& points);
  void expand(const std::vector<Point>& points, const std::vector<double>& charges);
  void interact();
  void farField(unsigned target, unsigned source);
  void direct(const Cell& target, const Cell& source);

  unsigned order_;
  double theta_;
  unsigned leafSize_;
  std::vector<Cell> cells_;
  std::vector<unsigned> index_;
  std::vector<Complex> coefficients_;  // order_ + 1 per cell
  std::vector<double> binomial_;       // binomial_[l * (order_ + 1) + k] = C(l, k)
  std::vector<std::pair<unsigned, unsigned>> pairs_;
  std::vector<Complex> local_;
  std::vector<Charge> sorted_;
  std::vector<Point> sortedForce_;
  double minDistance2_ = 0;
};

}  // namespace fm3
}  // namespace nrv

#endif
