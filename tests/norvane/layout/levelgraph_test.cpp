// Level graphs: building from an edge list, and renumbering into another order.
#include "norvane/layout/fm3/levelgraph.h"

#include <gtest/gtest.h>

#include <tuple>

namespace nrv {
namespace fm3 {
namespace {

// Each node's neighbours with their lengths, in the graph's order, and its mass.
using Row = std::tuple<std::vector<unsigned>, std::vector<double>, double>;

Row row(const LevelGraph& g, unsigned v) {
  Row r;
  for (unsigned k = g.offset[v]; k < g.offset[v + 1]; ++k) {
    std::get<0>(r).push_back(g.target[k]);
    std::get<1>(r).push_back(g.length[k]);
  }
  std::get<2>(r) = g.mass[v];
  return r;
}

TEST(LevelGraphTest, RenumberingKeepsEachNodesNeighboursLengthsAndMass) {
  // A path 0-1-2-3 with a chord 0-2 and an isolated node 4; lengths and masses all differ.
  LevelGraph g = LevelGraph::fromEdges(5, {{0, 1}, {1, 2}, {2, 3}, {0, 2}, {1, 0}, {3, 3}}, 1.0);
  ASSERT_EQ(g.numberOfEdges(), 4u);
  for (unsigned k = 0; k < g.length.size(); ++k) g.length[k] = 1.0 + g.target[k] * 0.5;
  g.mass = {1, 2, 3, 4, 5};
  const std::vector<unsigned> order = {3, 4, 0, 2, 1};
  std::vector<unsigned> rank(order.size());
  for (unsigned i = 0; i < order.size(); ++i) rank[order[i]] = i;

  LevelGraph r = g;
  const std::vector<unsigned> numbers = renumber(r, order, nullptr);
  EXPECT_EQ(numbers, rank);
  ASSERT_EQ(r.numberOfNodes(), 5u);
  ASSERT_EQ(r.target.size(), g.target.size());
  for (unsigned i = 0; i < order.size(); ++i) {
    Row expected = row(g, order[i]);
    for (unsigned& w : std::get<0>(expected)) w = rank[w];
    EXPECT_EQ(row(r, i), expected) << "new node " << i;
  }
}

}  // namespace
}  // namespace fm3
}  // namespace nrv
