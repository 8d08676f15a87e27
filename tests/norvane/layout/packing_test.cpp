// Packing component boxes: nothing overlaps, and the largest component keeps most of the room.
#include "norvane/layout/fm3/packing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nrv {
namespace fm3 {
namespace {

struct Extent {
  double width, height;
};

Extent extent(const std::vector<Box>& boxes, const std::vector<Point>& at) {
  double w = 0, h = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_GE(at[i].x, 0);
    EXPECT_GE(at[i].y, 0);
    w = std::max(w, at[i].x + boxes[i].width);
    h = std::max(h, at[i].y + boxes[i].height);
  }
  return {w, h};
}

void expectApart(const std::vector<Box>& boxes, const std::vector<Point>& at, double gap) {
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const double g = std::min(packingGap(boxes[i], gap), packingGap(boxes[j], gap)) - 1e-9;
      const bool apart =
          at[i].x + boxes[i].width + g <= at[j].x || at[j].x + boxes[j].width + g <= at[i].x ||
          at[i].y + boxes[i].height + g <= at[j].y || at[j].y + boxes[j].height + g <= at[i].y;
      ASSERT_TRUE(apart) << i << " and " << j;
    }
}

// A bibliography's co-author network: one large component, many isolated authors and pairs, a
// few small groups.
TEST(PackingTest, LargestComponentFillsAtLeastHalfBesideManySmallOnes) {
  std::vector<Box> boxes{{3, 2}, {1, 0}, {2, 1}};
  for (int k = 0; k < 400; ++k) boxes.push_back({0, 0});
  for (int k = 0; k < 60; ++k) boxes.push_back({1, 0});
  boxes.push_back({40, 34});  // not first: the largest is found wherever it is
  for (int k = 0; k < 12; ++k) boxes.push_back({2.5, 1.5});
  const double gap = 3;
  const std::vector<Point> at = packBoxes(boxes, gap);
  expectApart(boxes, at, gap);
  const Extent e = extent(boxes, at);
  const Box& main = boxes[463];
  EXPECT_EQ(at[463].x, 0);
  EXPECT_GE(main.width * main.height, 0.5 * e.width * e.height) << e.width << " x " << e.height;
}

TEST(PackingTest, OnlySmallBoxesMakeARoughSquare) {
  std::vector<Box> boxes(900, Box{0, 0});
  const std::vector<Point> at = packBoxes(boxes, 3);
  expectApart(boxes, at, 3);
  const Extent e = extent(boxes, at);
  const double aspect = e.width / e.height;
  EXPECT_TRUE(aspect > 0.5 && aspect < 2) << e.width << " x " << e.height;
  EXPECT_TRUE(packBoxes({}, 3).empty());
  EXPECT_EQ(packBoxes({{5, 5}}, 3)[0].x, 0);
}

}  // namespace
}  // namespace fm3
}  // namespace nrv
