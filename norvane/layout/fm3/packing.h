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

/// The space kept around a box among the small ones: from gap / 3 for a point to gap for a box
/// of gap / 2 or more, so that isolated nodes and pairs do not take more room than drawings.
double packingGap(const Box& b, double gap);

/// Lower-left corners for the boxes (gap > 0): the largest box at the origin, the others to its
/// right in columns (widest first) no taller than it, or than the square of their own area when
/// that is taller; each box keeps packingGap() below it and from the next column, and the
/// largest box keeps gap. Boxes never overlap. O(k log k).
std::vector<Point> packBoxes(const std::vector<Box>& boxes, double gap);

}  // namespace fm3
}  // namespace nrv

#endif
