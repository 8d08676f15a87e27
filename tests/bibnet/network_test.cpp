// The run from a bibliography graph to the laid-out network: its steps and what it leaves out.
#include "bibnet/network.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "network_fixture.h"
#include "norvane/plugin/progress.h"

namespace nrv {
namespace {

using testing::Paper;

// A path Ann - Bob - Cy - Dee, so that the inner authors lie between the outer ones.
const std::vector<Paper> kPath = {
    {"p1", 2001, {"Ann", "Bob"}},
    {"p2", 2002, {"Bob", "Cy"}},
    {"p3", 2003, {"Cy", "Dee"}},
};

// Notes each step as it is announced and how often it reports its end. Both overrides pass the
// call on to the base class, so the run sees the usual progress behaviour.
class StepRecorder : public PluginProgress {
 public:
  void setComment(const std::string& comment) override {
    PluginProgress::setComment(comment);
    steps.push_back(comment);
  }
  ProgressState progress(int step, int maxStep) override {
    // An end is a call with step equal to maxStep, credited to the step announced last. A maxStep
    // of 0 is not counted, as 0 of 0 would pass for an end.
    if (maxStep > 0 && step == maxStep) ++completed[steps.empty() ? "" : steps.back()];
    return PluginProgress::progress(step, maxStep);
  }
  std::vector<std::string> steps;
  std::map<std::string, int> completed;
};

TEST(NetworkTest, BetweennessIsLeftOutPastTheLimitUnlessAskedFor) {
  struct Case {
    unsigned limit;
    bool asked, computed;
  };
  // The path has 4 authors: a limit of 3 leaves betweenness out, while a limit of exactly 4 still
  // computes it. Asking for it overrides the limit, even one of 0.
  const Case cases[] = {{3, false, false}, {4, false, true}, {3, true, true}, {0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + (c.asked ? " asked" : ""));
    Graph source, network;
    testing::authorsAndPublications(source, kPath);
    bibnet::NetworkOptions options;
    options.betweennessLimit = c.limit;
    options.betweennessAsked = c.asked;
    const bibnet::NetworkRun run = bibnet::makeNetwork(source, network, options);
    EXPECT_EQ(run.betweennessLeftOut, !c.computed);
    EXPECT_EQ(network.existProperty(analysis::kBetweennessProperty), c.computed);
    // The property does not exist when the step was left out, so there is nothing more to read.
    if (!c.computed) continue;
    EXPECT_EQ(run.betweenness.kind, analysis::BetweennessRun::Exact);
    const auto* values = network.getProperty<DoubleProperty>(analysis::kBetweennessProperty);
    // Ann and Dee are at the ends of the path and add 0, so the sum over all authors is that of
    // Bob and Cy, 2 + 2.
    double inner = 0;
    for (node n : network.nodes()) inner += values->getNodeValue(n);
    EXPECT_DOUBLE_EQ(inner, 4.0);  // Bob and Cy each on the paths of two pairs
  }
}

TEST(NetworkTest, EachStepIsAnnouncedBeforeItRunsAndTheLayoutReportsItsEnd) {
  const std::vector<std::string> every = {
      "duplicate publications", "co-author network", "filters",     "communities",
      "community names",        "PageRank",          "betweenness", "layout"};
  struct Case {
    bool dedupe, communities;
    unsigned betweennessLimit;
    std::vector<std::string> steps;
  };
  // Turning communities off also drops the step that names them. In the last case the limit of 1
  // is below the 4 authors, so betweenness is not even announced.
  const Case cases[] = {
      {true, true, 100, every},
      {false, false, 100, {"co-author network", "filters", "PageRank", "betweenness", "layout"}},
      {false,
       true,
       1,
       {"co-author network", "filters", "communities", "community names", "PageRank", "layout"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps.size());
    Graph source, network;
    testing::authorsAndPublications(source, kPath);
    bibnet::NetworkOptions options;
    options.dedupe = c.dedupe;
    options.findCommunities = c.communities;
    options.betweennessLimit = c.betweennessLimit;
    StepRecorder recorder;
    bibnet::makeNetwork(source, network, options, &recorder);
    EXPECT_EQ(recorder.steps, c.steps);
    // Exactly one call may report the end of the layout; a second one would raise the count to 2.
    EXPECT_EQ(recorder.completed["layout"], 1);
  }
}

}  // namespace
}  // namespace nrv
