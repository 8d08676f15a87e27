// "FM^3 (OGDF)" through the host's registry: graphs with gaps in the ids, cancel, parameters;
// and the same layout made aside.
#include "norvane/layout/fm3layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "norvane/graph/graph.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/progress.h"

namespace nrv {
namespace {

// The key for the registry lookup, so it has to match the registered name exactly.
constexpr const char* kName = "FM^3 (OGDF)";

// Fills g with a grid between nodes whose every other id was deleted again, so ids have gaps;
// plus a self-loop, a parallel edge and an isolated node.
void gappedGrid(Graph& g, unsigned side) {
  // Makes twice the nodes needed and deletes those at even indexes. With side 12, 288 are made and
  // 144 kept; the isolated node at the end brings the graph to 145.
  std::vector<node> nodes;
  g.addNodes(side * side * 2, nodes);
  for (unsigned k = 0; k < nodes.size(); k += 2) g.delNode(nodes[k]);
  std::vector<node> kept;
  for (unsigned k = 1; k < nodes.size(); k += 2) kept.push_back(nodes[k]);
  for (unsigned y = 0; y < side; ++y)
    for (unsigned x = 0; x < side; ++x) {
      // Links go to the right and downwards only, so each grid edge is added once: 2 * 12 * 11 =
      // 264 for side 12, and 266 with the two extra edges below.
      if (x + 1 < side) g.addEdge(kept[y * side + x], kept[y * side + x + 1]);
      if (y + 1 < side) g.addEdge(kept[y * side + x], kept[(y + 1) * side + x]);
    }
  g.addEdge(kept[0], kept[0]);
  // Repeats the first grid edge, which exists only when side is at least 2.
  g.addEdge(kept[0], kept[1]);
  g.addNode();
}

// Records the last step and total reported and can cancel at a chosen call. Calls count up from 1,
// so the default of -1 is never reached.
class CountingProgress : public PluginProgress {
 public:
  explicit CountingProgress(int cancelAfter = -1) : cancelAfter_(cancelAfter) {}
  ProgressState progress(int step, int maxStep) override {
    last = step;
    total = maxStep;
    // Cancels before state() is read, so this same call already answers Cancel.
    if (++calls == cancelAfter_) cancel();
    return state();
  }
  int calls = 0, last = -1, total = 0;

 private:
  int cancelAfter_;
};

TEST(FM3LayoutTest, IsRegisteredAsALayout) {
  // Asserted first, since pluginInformation throws for an unknown name.
  ASSERT_TRUE(PluginLister::instance()->pluginExists(kName));
  const Plugin& info = PluginLister::instance()->pluginInformation(kName);
  EXPECT_EQ(info.category(), "Layout");
  EXPECT_EQ(info.name(), kName);
}

TEST(FM3LayoutTest, PlacesEveryNodeOfAGraphWithGapsInItsIds) {
  Graph g;
  gappedGrid(g, 12);
  LayoutProperty* layout = g.getProperty<LayoutProperty>("viewLayout");
  std::string error;
  CountingProgress progress;
  ASSERT_TRUE(g.applyPropertyAlgorithm(kName, layout, error, &progress)) << error;
  // The last report must be the full total, so a progress bar ends at its end.
  EXPECT_EQ(progress.last, 1000);
  EXPECT_EQ(progress.total, 1000);
  std::set<std::pair<float, float>> places;
  for (node n : g.nodes()) {
    const Coord& c = layout->getNodeValue(n);
    ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y)) << "node " << n.id;
    EXPECT_EQ(c.z, 0);
    places.emplace(c.x, c.y);
  }
  // The set drops equal positions, so matching sizes mean that no two nodes share a place, the
  // isolated one included.
  EXPECT_EQ(places.size(), g.numberOfNodes());

  // The same graph again gives the same drawing.
  LayoutProperty* again = g.getProperty<LayoutProperty>("again");
  ASSERT_TRUE(g.applyPropertyAlgorithm(kName, again, error));
  for (node n : g.nodes()) EXPECT_EQ(layout->getNodeValue(n), again->getNodeValue(n));
}

TEST(FM3LayoutTest, EmptyGraphSucceeds) {
  Graph g;
  std::string error;
  EXPECT_TRUE(g.applyPropertyAlgorithm(kName, g.getProperty<LayoutProperty>("viewLayout"), error))
      << error;
}

TEST(FM3LayoutTest, CancelLeavesTheTargetAsItWas) {
  Graph g;
  gappedGrid(g, 10);
  LayoutProperty* layout = g.getProperty<LayoutProperty>("viewLayout");
  // A marker the layout cannot produce itself, as it writes z as 0: any node touched before the
  // cancel would show.
  layout->setAllNodeValue(Coord(1, 2, 3));
  std::string error;
  CountingProgress progress(5);
  EXPECT_FALSE(g.applyPropertyAlgorithm(kName, layout, error, &progress));
  EXPECT_EQ(error, "the layout was cancelled");
  // The layout must stop at the fifth call, without asking for progress again.
  EXPECT_EQ(progress.calls, 5);
  for (node n : g.nodes()) EXPECT_EQ(layout->getNodeValue(n), Coord(1, 2, 3));
}

TEST(FM3LayoutTest, UnitEdgeLengthScalesTheDrawing) {
  Graph g;
  gappedGrid(g, 6);
  std::string error;
  DataSet parameters;
  parameters.set("unit edge length", 2.0);
  LayoutProperty* small = g.getProperty<LayoutProperty>("small");
  ASSERT_TRUE(g.applyPropertyAlgorithm(kName, small, error, nullptr, &parameters)) << error;
  LayoutProperty* normal = g.getProperty<LayoutProperty>("normal");
  ASSERT_TRUE(g.applyPropertyAlgorithm(kName, normal, error));
  double smallSum = 0, normalSum = 0;
  // The self-loop adds 0 to both sums, so it does not disturb the ratio.
  for (edge e : g.edges()) {
    smallSum += (small->getNodeValue(g.source(e)) - small->getNodeValue(g.target(e))).norm();
    normalSum += (normal->getNodeValue(g.source(e)) - normal->getNodeValue(g.target(e))).norm();
  }
  // The second run uses the default length. Since the drawing scales with the length, a ratio of 5
  // against 2.0 puts that default at 10.
  EXPECT_NEAR(normalSum / smallSum, 5.0, 0.01);

  // NaN needs its own case, because it compares false with everything and would pass a plain test
  // for values of 0 or less.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    SCOPED_TRACE(bad);
    parameters.set("unit edge length", bad);
    EXPECT_FALSE(g.applyPropertyAlgorithm(kName, small, error, nullptr, &parameters));
    // rfind from position 0 tests for a prefix; the printed value after it is left open, as for
    // NaN it may vary.
    EXPECT_EQ(error.rfind("\"unit edge length\" must be a positive number, not ", 0), 0u) << error;
  }
}

TEST(FM3LayoutTest, AsideGivesTheRegisteredDrawing) {
  Graph g, twin;
  gappedGrid(g, 12);
  gappedGrid(twin, 12);
  std::promise<void> go;
  // The future holds the work back until go is set, so the property changes below surely come
  // before the calculation.
  FM3LayoutAside aside(g, go.get_future().share());
  // Properties may change meanwhile.
  LayoutProperty* layout = g.getProperty<LayoutProperty>("viewLayout");
  layout->setAllNodeValue(Coord(7, 8, 9));
  g.getProperty<StringProperty>("name")->setNodeValue(g.nodes().front(), "first");
  go.set_value();
  std::string error;
  CountingProgress progress;
  // Waits for the result and writes it over the marker values set above.
  ASSERT_TRUE(aside.store(*layout, &progress, error)) << error;
  EXPECT_EQ(progress.last, 1000);
  EXPECT_EQ(progress.total, 1000);
  LayoutProperty* expected = twin.getProperty<LayoutProperty>("viewLayout");
  ASSERT_TRUE(twin.applyPropertyAlgorithm(kName, expected, error)) << error;
  // Both graphs were built by the same steps, so a node of twin also names its counterpart in g.
  for (node n : twin.nodes()) EXPECT_EQ(layout->getNodeValue(n), expected->getNodeValue(n));
}

// Gives the same answer at each call without changing its own state, so the halt reaches the
// layout through the return value alone.
class HaltingProgress : public PluginProgress {
 public:
  explicit HaltingProgress(ProgressState answer) : answer_(answer) {}
  ProgressState progress(int, int) override { return answer_; }

 private:
  ProgressState answer_;
};

TEST(FM3LayoutTest, AsideHaltedLeavesTheTargetAsItWasAndSaysWhy) {
  const std::pair<ProgressState, std::string> cases[] = {
      {ProgressState::Cancel, "the layout was cancelled"},
      {ProgressState::Stop, "the layout was stopped before every node had a position"}};
  for (const auto& [answer, message] : cases) {
    SCOPED_TRACE(message);
    Graph g;
    gappedGrid(g, 30);
    LayoutProperty* layout = g.getProperty<LayoutProperty>("viewLayout");
    layout->setAllNodeValue(Coord(1, 2, 3));
    FM3LayoutAside aside(g);
    HaltingProgress progress(answer);
    std::string error;
    EXPECT_FALSE(aside.store(*layout, &progress, error));
    EXPECT_EQ(error, message);
    // The reason must reach both the caller's string and the progress object.
    EXPECT_EQ(progress.getError(), message);
    for (node n : g.nodes()) EXPECT_EQ(layout->getNodeValue(n), Coord(1, 2, 3));
  }
  // Never waited for, it is cancelled rather than waited out, even before it began.
  Graph big;
  gappedGrid(big, 200);
  // The unnamed object is destroyed at the end of this statement, so its destructor runs while
  // some 40,000 nodes are still to be placed.
  FM3LayoutAside{big};
  // This promise is never fulfilled. A destructor that waited for the start signal would hang the
  // test here.
  std::promise<void> never;
  FM3LayoutAside{big, never.get_future().share()};
}

}  // namespace
}  // namespace nrv
