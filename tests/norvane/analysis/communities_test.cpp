// Communities numbered by size, their colours, PageRank and betweenness.
#include "norvane/analysis/communities.h"

#include <gtest/gtest.h>

#include <numeric>

#include "norvane/analysis/centrality.h"
#include "norvane/graph/graph.h"

namespace nrv {
namespace {

// Cliques of the given sizes, in order, each joined to the next by one edge of weight 1; the
// clique edges weigh `inner`.
void cliques(Graph& g, const std::vector<unsigned>& sizes, double inner = 5) {
  g.setDirected(false);
  auto* weight = g.getProperty<DoubleProperty>("weight");
  node previous;
  for (unsigned size : sizes) {
    std::vector<node> n;
    g.addNodes(size, n);
    for (unsigned i = 0; i < size; ++i)
      for (unsigned j = i + 1; j < size; ++j) weight->setEdgeValue(g.addEdge(n[i], n[j]), inner);
    if (previous.isValid()) weight->setEdgeValue(g.addEdge(previous, n[0]), 1);
    previous = n.back();
  }
}

int community(const Graph& g, unsigned id) {
  return dynamic_cast<const IntegerProperty*>(g.getProperty("community"))->getNodeValue(node(id));
}

TEST(CommunitiesTest, CliquesAreFoundAndNumberedBySize) {
  for (auto method : {analysis::CommunityMethod::Leiden, analysis::CommunityMethod::Louvain}) {
    SCOPED_TRACE(method == analysis::CommunityMethod::Leiden ? "leiden" : "louvain");
    Graph g;
    cliques(g, {4, 6, 5});  // ids 0-3, 4-9, 10-14
    analysis::CommunityOptions o;
    o.method = method;
    EXPECT_EQ(analysis::detectCommunities(g, o), 3u);
    for (unsigned id = 0; id < 15; ++id) EXPECT_EQ(community(g, id), id < 4 ? 3 : id < 10 ? 1 : 2);
    analysis::colorByCommunity(g);
    const auto* color = g.getProperty<ColorProperty>("viewColor");
    EXPECT_EQ(color->getNodeValue(node(4)), analysis::communityColor(1));
    EXPECT_NE(analysis::communityColor(1), analysis::communityColor(2));
  }
}

TEST(CommunitiesTest, ResolutionChangesTheGrain) {
  Graph coarse, fine;
  cliques(coarse, {5, 5, 5, 5, 5, 5, 5, 5}, 1);
  cliques(fine, {5, 5, 5, 5, 5, 5, 5, 5}, 1);
  analysis::CommunityOptions o;
  o.resolution = 0.05;
  unsigned few = analysis::detectCommunities(coarse, o);
  o.resolution = 1;
  unsigned many = analysis::detectCommunities(fine, o);
  EXPECT_EQ(many, 8u);
  EXPECT_LT(few, many);
}

TEST(CommunitiesTest, DegenerateGraphs) {
  Graph empty;
  EXPECT_EQ(analysis::detectCommunities(empty), 0u);
  analysis::computePageRank(empty);
  EXPECT_EQ(analysis::computeBetweenness(empty).kind, analysis::BetweennessRun::Exact);

  Graph loners;  // no edges: each node alone
  std::vector<node> n;
  loners.addNodes(3, n);
  EXPECT_EQ(analysis::detectCommunities(loners), 3u);
  EXPECT_EQ(community(loners, 0), 1);
  EXPECT_EQ(community(loners, 2), 3);
  analysis::computePageRank(loners);
  EXPECT_NEAR(loners.getProperty<DoubleProperty>("pagerank")->getNodeValue(n[1]), 1.0 / 3, 1e-9);

  Graph gaps;  // deleted ids in the middle
  cliques(gaps, {3, 3});
  gaps.delNode(node(1));
  EXPECT_EQ(analysis::detectCommunities(gaps), 2u);
  EXPECT_EQ(community(gaps, 1), 0);
}

TEST(CentralityTest, PageRankSumsToOneAndBetweennessCountsPairs) {
  Graph star;  // a centre and four leaves
  star.setDirected(false);
  std::vector<node> n;
  star.addNodes(5, n);
  for (int k = 1; k < 5; ++k) star.addEdge(n[0], n[k]);
  analysis::computePageRank(star);
  const auto* pr = star.getProperty<DoubleProperty>("pagerank");
  double sum = 0;
  for (node x : n) sum += pr->getNodeValue(x);
  EXPECT_NEAR(sum, 1, 1e-9);
  EXPECT_GT(pr->getNodeValue(n[0]), pr->getNodeValue(n[1]));

  EXPECT_EQ(analysis::computeBetweenness(star).kind, analysis::BetweennessRun::Exact);
  const auto* bc = star.getProperty<DoubleProperty>("betweenness");
  EXPECT_DOUBLE_EQ(bc->getNodeValue(n[0]), 6);  // the 6 pairs of leaves
  EXPECT_DOUBLE_EQ(bc->getNodeValue(n[1]), 0);
}

TEST(CentralityTest, SampledBetweennessEstimatesTheExactValue) {
  Graph g;
  cliques(g, {6, 6, 6, 6});
  analysis::computeBetweenness(g);
  const auto* bc = g.getProperty<DoubleProperty>("betweenness");
  std::vector<double> exact;
  for (node x : g.nodes()) exact.push_back(bc->getNodeValue(x));

  // Every node as a source: the estimate is exact.
  analysis::BetweennessOptions all;
  all.exactLimit = 0;
  all.minSamples = g.numberOfNodes() + 5;
  analysis::BetweennessRun run = analysis::computeBetweenness(g, all);
  EXPECT_EQ(run.kind, analysis::BetweennessRun::Sampled);
  EXPECT_EQ(run.sources, g.numberOfNodes());
  for (node x : g.nodes()) EXPECT_NEAR(bc->getNodeValue(x), exact[x.id], 1e-9) << x.id;

  // Past the work limit, as many sources as it allows.
  analysis::BetweennessOptions budget;
  budget.workLimit = 10.0 * g.numberOfEdges();
  budget.minSamples = 3;
  run = analysis::computeBetweenness(g, budget);
  EXPECT_EQ(run.kind, analysis::BetweennessRun::Sampled);
  EXPECT_EQ(run.sources, 10u);

  analysis::BetweennessOptions none;
  none.exactLimit = 0;
  none.minSamples = 0;
  Graph fresh;
  cliques(fresh, {3});
  EXPECT_EQ(analysis::computeBetweenness(fresh, none).kind, analysis::BetweennessRun::Skipped);
  EXPECT_FALSE(fresh.existProperty("betweenness"));
}

}  // namespace
}  // namespace nrv
