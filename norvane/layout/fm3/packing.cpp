// Packing of component boxes: the largest box, with the others in columns beside it.
#include "norvane/layout/fm3/packing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace nrv {
namespace fm3 {

double packingGap(const Box& b, double gap) {
  return std::min(gap, std::max(gap / 3, 0.5 * std::max(b.width, b.height)));
}

std::vector<Point> packBoxes(const std::vector<Box>& boxes, double gap) {
  std::vector<Point> corners(boxes.size());
  if (boxes.empty()) return corners;
  auto area = [](const Box& b) { return b.width * b.height; };
  unsigned main = 0;
  for (unsigned i = 1; i < boxes.size(); ++i)
    if (area(boxes[i]) > area(boxes[main]) ||
        (area(boxes[i]) == area(boxes[main]) &&
         boxes[i].width + boxes[i].height > boxes[main].width + boxes[main].height))
      main = i;
  std::vector<unsigned> rest;
  double restArea = 0;
  for (unsigned i = 0; i < boxes.size(); ++i) {
    if (i == main) continue;
    rest.push_back(i);
    const double g = packingGap(boxes[i], gap);
    restArea += (boxes[i].width + g) * (boxes[i].height + g);
  }
  // Columns as tall as the largest box, unless the others would then make a long thin strip.
  const double height = std::max(boxes[main].height, std::sqrt(restArea));
  std::stable_sort(rest.begin(), rest.end(), [&](unsigned a, unsigned b) {
    return boxes[a].width != boxes[b].width ? boxes[a].width > boxes[b].width
                                            : boxes[a].height > boxes[b].height;
  });
  corners[main] = {0, 0};
  double x = boxes[main].width + gap, y = 0, columnWidth = 0, columnGap = 0;
  bool columnEmpty = true;
  for (unsigned i : rest) {
    const Box& b = boxes[i];
    const double g = packingGap(b, gap);
    if (!columnEmpty && y + b.height > height) {
      x += columnWidth + columnGap;
      y = 0;
      columnWidth = columnGap = 0;
    }
    corners[i] = {x, y};
    y += b.height + g;
    columnWidth = std::max(columnWidth, b.width);
    columnGap = std::max(columnGap, g);
    columnEmpty = false;
  }
  return corners;
}

}  // namespace fm3
}  // namespace nrv
