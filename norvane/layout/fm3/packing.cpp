// Shelf packing of component boxes.
#include "norvane/layout/fm3/packing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace nrv {
namespace fm3 {

std::vector<Point> packBoxes(const std::vector<Box>& boxes, double gap) {
  std::vector<Point> corners(boxes.size());
  if (boxes.empty()) return corners;
  std::vector<unsigned> order(boxes.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](unsigned a, unsigned b) { return boxes[a].height > boxes[b].height; });
  double area = 0, widest = 0;
  for (const Box& b : boxes) {
    area += (b.width + gap) * (b.height + gap);
    widest = std::max(widest, b.width);
  }
  const double rowWidth = std::max(widest, std::sqrt(area));
  double x = 0, y = 0, rowHeight = 0;
  bool rowEmpty = true;
  for (unsigned i : order) {
    const Box& b = boxes[i];
    if (!rowEmpty && x + b.width > rowWidth) {
      y += rowHeight + gap;
      x = 0;
      rowHeight = 0;
    }
    corners[i] = {x, y};
    x += b.width + gap;
    rowHeight = std::max(rowHeight, b.height);
    rowEmpty = false;
  }
  return corners;
}

}  // namespace fm3
}  // namespace nrv
