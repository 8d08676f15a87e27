// The Fast Multipole Multilevel Method (FM^3): a force-directed layout for large graphs.
#ifndef NORVANE_LAYOUT_FM3_MULTILEVEL_H
#define NORVANE_LAYOUT_FM3_MULTILEVEL_H

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "norvane/layout/fm3/geometry.h"

namespace nrv {
namespace fm3 {

/// Settings of MultilevelLayout. Steps are in mean edge lengths of the level being relaxed.
/// A value out of range (not a positive number, a ratio or share outside 0..1) counts as its
/// default.
///
/// | option             | type     | default | meaning                                          |
/// |--------------------|----------|---------|--------------------------------------------------|
/// | unitEdgeLength     | double   | 10      | desired length of an edge in the result          |
/// | componentSpacing   | double   | 3       | gap between packed components, in edge lengths   |
/// | seed               | uint64_t | 1       | seed of the random choices                       |
/// | minGraphSize       | unsigned | 25      | coarsening stops at this many nodes              |
/// | maxCoarseningRatio | double   | 0.8     | ... or when a step keeps a larger share of nodes |
/// | fixedIterations    | unsigned | 100     | force iterations on the finest level (up to ten  |
/// |                    |          |         | times more below 10,000 nodes)                   |
/// | coarsestIterations | unsigned | 300     | on the coarsest level; linear in between         |
/// | repulsion          | double   | 0.2     | strength of repulsion against attraction         |
/// | coarseStep         | double   | 1       | first step on the coarsest level, x sqrt(nodes)  |
/// | refinementStep     | double   | 3       | first step on the other levels                   |
/// | finalStep          | double   | 0.02    | last step of every level (geometric cooling)     |
/// | fineTuningShare    | double   | 0.4     | last share of the finest level's iterations that |
/// |                    |          |         | use the quadratic spring                         |
/// | coarseGravity      | double   | 1       | pull to the centre on the coarser levels (of at  |
/// |                    |          |         | least 150 nodes), as a share of the mean field   |
/// |                    |          |         | of the repulsion                                 |
/// | multipoleOrder     | unsigned | 4       | terms of the multipole expansions                |
/// | separation         | double   | 0.6     | opening criterion of the quadtree (theta)        |
/// | leafSize           | unsigned | 16      | points per quadtree leaf                         |
/// | threads            | unsigned | 0       | threads of the force iterations; 0: one per core |
/// |                    |          |         | the process may use (its affinity mask); at most |
/// |                    |          |         | 256. The positions do not depend on it.          |
/// | yielding           | bool     | false   | its threads take only the cores other work      |
/// |                    |          |         | leaves, for a layout made beside that work       |
struct Options {
  double unitEdgeLength = 10;
  double componentSpacing = 3;
  std::uint64_t seed = 1;
  unsigned minGraphSize = 25;
  double maxCoarseningRatio = 0.8;
  unsigned fixedIterations = 100;
  unsigned coarsestIterations = 300;
  double repulsion = 0.2;
  double coarseStep = 1;
  double refinementStep = 3;
  double fineTuningShare = 0.4;
  double finalStep = 0.02;
  double coarseGravity = 1;
  unsigned multipoleOrder = 4;
  double separation = 0.6;
  unsigned leafSize = 16;
  unsigned threads = 0;
  bool yielding = false;
};

/// Lays out a graph in the plane by the Fast Multipole Multilevel Method of S. Hachul and
/// M. Jünger ("Drawing large graphs with a potential-field-based multilevel algorithm", Graph
/// Drawing 2004; S. Hachul, "A potential-field-based multilevel algorithm for drawing large
/// graphs", PhD thesis, Universität zu Köln, 2005).
///
/// Each connected component is coarsened by solar-system partitioning down to a few nodes,
/// laid out there, and brought back level by level: the nodes of a finer level are placed from
/// their systems and relaxed by a fixed number of force iterations with a cooling step.
/// Attraction pulls along edges (d^2/l ln(d/l) for desired length l, and d^2/l while fine
/// tuning the finest level); repulsion between all pairs (1 / d, weighted by mass) comes from
/// multipole expansions on a reduced quadtree. Each level is first scaled to the size at which
/// the two balance. On the coarser levels, which fix the overall shape, a pull towards the
/// centroid cancels the mean field of the repulsion (that of a uniform disc of the layout's
/// spread), so that trees fill the plane instead of growing long spokes. The components are
/// then packed side by side without overlap. Self-loops are ignored, parallel edges count
/// once. The same graph and options give the same positions.
///
/// Running time O(n log n + m) for n nodes and m edges (the levels shrink geometrically and
/// each has a bounded number of iterations of O(n log n)); memory O(n + m).
class MultilevelLayout {
 public:
  /// Called with the work done and the whole work (both >= 0, done <= total); returning false
  /// cancels the layout.
  using Progress = std::function<bool(int done, int total)>;

  explicit MultilevelLayout(Options options = Options()) : options_(options) {}

  const Options& options() const { return options_; }
  Options& options() { return options_; }

  /// Positions nodes 0 .. numberOfNodes-1 joined by edges; positions is resized to
  /// numberOfNodes and holds only finite coordinates. Returns false, positions untouched,
  /// when progress cancels. Throws std::invalid_argument for an edge with an endpoint
  /// >= numberOfNodes.
  bool call(unsigned numberOfNodes, const std::vector<std::pair<unsigned, unsigned>>& edges,
            std::vector<Point>& positions, const Progress& progress = Progress()) const;

 private:
  Options options_;
};

}  // namespace fm3
}  // namespace nrv

#endif
