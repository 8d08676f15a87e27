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

/// Lower-left corners for the boxes so that no two boxes come closer than gap (> 0): shelves
/// filled from the tallest box down, as wide as a square holding all boxes. O(k log k).
std::vector<Point> packBoxes(const std::vector<Box>& boxes, double gap);

}  // namespace fm3
}  // namespace nrv

#endif
