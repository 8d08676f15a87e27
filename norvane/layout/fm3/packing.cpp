// Packing of component boxes: the largest box, with the others in columns of rows beside it.
#include "norvane/layout/fm3/packing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace nrv {
namespace fm3 {

double packingGap(const Box& b, double gap) {
  return std::min(gap, std::max(gap / 12, 0.25 * std::max(b.width, b.height)));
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
  // Columns of rows: a column is as wide as its first (widest) box, and the narrower boxes after
  // it share rows inside that width.
  double columnX = boxes[main].width + gap, columnWidth = 0, columnGap = 0;
  double rowY = 0, rowX = 0, rowHeight = 0, rowGap = 0;
  bool columnEmpty = true;
  for (unsigned i : rest) {
    const Box& b = boxes[i];
    const double g = packingGap(b, gap);
    if (!columnEmpty && rowX + b.width > columnWidth) {
      const double next = rowY + rowHeight + rowGap;
      if (next + b.height > height) {
        columnX += columnWidth + columnGap;
        columnEmpty = true;
      } else {
        rowY = next;
        rowX = rowHeight = rowGap = 0;
      }
    }
    if (columnEmpty) {
      columnWidth = b.width;
      columnGap = 0;
      rowY = rowX = rowHeight = rowGap = 0;
      columnEmpty = false;
    }
    corners[i] = {columnX + rowX, rowY};
    rowX += b.width + g;
    rowHeight = std::max(rowHeight, b.height);
    rowGap = std::max(rowGap, g);
    columnGap = std::max(columnGap, g);
  }
  return corners;
}

}  // namespace fm3
}  // namespace nrv
