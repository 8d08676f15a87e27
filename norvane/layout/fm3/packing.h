// Packing the bounding boxes of laid-out components side by side.
#ifndef NORVANE_LAYOUT_FM3_PACKING_H
#define NORVANE_LAYOUT_FM3_PACKING_H

#include <vector>

#include "norvane/layout/fm3/geometry.h"

namespace nrv {
namespace fm3 {

/// The size of one component's drawing; both sides >= 0.
struct Box {
  double width = 0;
  double height = 0;
};

/// The space kept around a box among the small ones: a quarter of its larger side, at least
/// gap / 12 (a point) and at most gap, so that the many isolated nodes and pairs of a sparse
/// graph take little room beside its large components.
double packingGap(const Box& b, double gap);

/// Lower-left corners for the boxes (gap > 0): the largest box at the origin, the others to its
/// right, widest first, in columns no taller than it (or than the square of their own area when
/// that is taller), each column as wide as its first box and filled with rows of the narrower
/// ones. A small box keeps packingGap() from its neighbours, the largest box keeps gap. Boxes
/// never overlap. O(k log k).
std::vector<Point> packBoxes(const std::vector<Box>& boxes, double gap);

}  // namespace fm3
}  // namespace nrv

#endif
