// Repulsive forces of point charges by multipole expansions on a reduced quadtree.
#ifndef NORVANE_LAYOUT_FM3_MULTIPOLETREE_H
#define NORVANE_LAYOUT_FM3_MULTIPOLETREE_H

#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "norvane/layout/fm3/geometry.h"

namespace nrv {
namespace fm3 {

class Workers;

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
///
/// With several threads, the tree below the large cells is split into subtrees, each built,
/// expanded and evaluated as a target by one thread; the large cells above them are sorted into
/// their quadrants a depth at a time, all cells of a depth together in pieces shared out over
/// the threads. Which subtrees there are depends on the number of points only, and every
/// point's force is added up in the same order, so the forces are the same to the last bit
/// with any number of threads.
class MultipoleTree {
 public:
  /// Values outside order 1..20, theta 0.05..0.95 and leafSize >= 1 are moved into range; 0
  /// threads count as 1.
  MultipoleTree(unsigned order, double theta, unsigned leafSize, unsigned threads = 1);
  /// The same on the caller's threads (fm3/parallel.h), which must outlive the tree.
  MultipoleTree(unsigned order, double theta, unsigned leafSize, const Workers& workers);
  ~MultipoleTree();

  /// The number of threads of the next calls, on threads of its own (0 counts as 1); the
  /// forces do not change.
  void setThreads(unsigned threads);

  /// Sets force[i] to the repulsion on point i; force is resized to points.size().
  /// charges has one entry per point.
  void repulsion(const std::vector<Point>& points, const std::vector<double>& charges,
                 std::vector<Point>& force);

  /// Sets order to the indices of the points in the order of the tree's leaves, in which points
  /// near each other in the plane are mostly near each other in the list.
  void treeOrder(const std::vector<Point>& points, std::vector<unsigned>& order);

 private:
  struct Body {
    double x, y, q;
  };
  struct Cell {
    double cx = 0, cy = 0, radius = 0;
    unsigned first = 0, count = 0;  // range in bodies_
    unsigned firstChild = 0;        // children are contiguous
    unsigned char childCount = 0;
    unsigned char depth = 0;
  };
  // A cell whose subtree one thread builds, expands and evaluates; its descendants are
  // cells_[begin, end).
  struct Task {
    unsigned cell, begin, end;
  };
  struct Bounds {
    double minX, maxX, minY, maxY;
  };
  // Up to kChunk bodies of one cell of the level being split; cell is its place in level_.
  struct Piece {
    unsigned cell, begin, end;
  };
  static constexpr Bounds kEmpty = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
  using Pair = std::pair<unsigned, unsigned>;  // target cell, source cell

  // The tree and its multipole expansions; charges may be null (all zero) for the order alone.
  void build(const std::vector<Point>& points, const double* charges);
  void buildTask(unsigned task);
  static double settle(Cell& cell, const Bounds& box);
  double bound(Cell& cell);
  Body* bodiesAt(unsigned depth);
  unsigned* idsAt(unsigned depth);
  bool splits(const Cell& cell, double side) const;
  void sortIntoQuadrants(const Cell& cell, unsigned counts[4]);
  void splitLevel(const Workers* workers, unsigned large);
  static void appendChildren(Cell& cell, const unsigned counts[4], std::vector<Cell>& into);
  void expandCell(unsigned cell);
  void interact(std::vector<Point>& force);
  void traverse(std::vector<Pair>& stack);
  void downward(unsigned cell);
  void farField(unsigned target, unsigned source);
  void direct(const Cell& target, const Cell& source);
  const Workers* workersFor(std::size_t points) const;

  unsigned order_;
  double theta_;
  unsigned leafSize_;
  std::unique_ptr<Workers> own_;
  const Workers* workers_;
  double rootExtent_ = 0;
  double minDistance2_ = 0;
  std::vector<Body> bodies_;   // points in tree order
  std::vector<unsigned> ids_;  // the index of each of them
  std::vector<Body> scratch_;  // the other buffer of the splits
  std::vector<unsigned> scratchIds_;
  std::vector<Cell> cells_;           // large cells and task cells first, then the tasks' subtrees
  std::vector<unsigned> large_;       // cells above the tasks, parents before children
  std::vector<Task> tasks_;           // in the order of their cells
  std::vector<unsigned> taskOfCell_;  // for the cells up to the tasks' subtrees
  std::vector<std::vector<Cell>> taskCells_;
  std::vector<unsigned> level_, nextLevel_;  // large cells of one depth while building
  std::vector<std::array<unsigned, 4>> levelCounts_;
  std::vector<Piece> pieces_;
  std::vector<std::array<unsigned, 4>> piecePlaces_;  // counts by quadrant, then first places
  std::vector<std::array<Bounds, 4>> pieceBounds_;
  std::vector<Bounds> chunkBounds_;
  std::vector<Complex> coefficients_;  // order_ + 1 per cell
  std::vector<Complex> local_;
  std::vector<double> binomial_;  // binomial_[l * (2 order_ + 1) + k] = C(l, k)
  std::vector<Pair> deferred_;    // (task, source) met above the tasks, in the order found
  std::vector<Pair> byTask_;      // the same, grouped by task
  std::vector<unsigned> taskPairs_;
  // One per thread, each on cache lines of its own: the threads push and pop all the time.
  struct alignas(64) Stack {
    std::vector<Pair> pairs;
  };
  std::vector<Stack> stacks_;
  std::vector<Point> sortedForce_;
};

}  // namespace fm3
}  // namespace nrv

#endif
