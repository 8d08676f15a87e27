// Communities numbered by size, their colours, PageRank and betweenness.
#include "norvane/analysis/communities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>

#include "norvane/analysis/centrality.h"
#include "norvane/analysis/igraphadapter.h"
#include "norvane/graph/graph.h"

namespace nrv {
namespace {

// Cliques of the given sizes, in order, each joined to the next by one edge of weight 1; the
// clique edges weigh `inner`.
void cliques(Graph& g, const std::vector<unsigned>& sizes, double inner = 5) {
  // The graph must come in empty: callers then count on ids running on from 0 through the cliques
  // in the order of their sizes.
  g.setDirected(false);
  auto* weight = g.getProperty<DoubleProperty>("weight");
  // A default node is not valid, which is how the first clique goes without a joining edge.
  node previous;
  for (unsigned size : sizes) {
    std::vector<node> n;
    g.addNodes(size, n);
    for (unsigned i = 0; i < size; ++i)
      for (unsigned j = i + 1; j < size; ++j) weight->setEdgeValue(g.addEdge(n[i], n[j]), inner);
    // The join runs from the last node of one clique to the first of the next. With sizes 4, 6 and
    // 5 the joins are 3-4 and 9-10.
    if (previous.isValid()) weight->setEdgeValue(g.addEdge(previous, n[0]), 1);
    previous = n.back();
  }
}

// The co-author network of examples/example.bib: (source, target, weight).
void exampleNetwork(Graph& g) {
  // The links form two components: nodes 0, 1, 2 and 6, and nodes 3, 4, 5 and 7 to 10, where node
  // 7 holds two triangles together. The weights add up to 19. The modularity bounds and community
  // counts in the tests depend on these numbers.
  static const int links[][3] = {{0, 1, 2}, {0, 2, 2}, {0, 6, 1}, {1, 2, 1},  {2, 6, 1},
                                 {3, 4, 1}, {3, 5, 2}, {3, 7, 1}, {4, 5, 1},  {5, 7, 1},
                                 {7, 8, 1}, {7, 9, 1}, {8, 9, 2}, {8, 10, 1}, {9, 10, 1}};
  g.setDirected(false);
  std::vector<node> n;
  g.addNodes(11, n);
  auto* weight = g.getProperty<DoubleProperty>("weight");
  for (const auto& l : links) weight->setEdgeValue(g.addEdge(n[l[0]], n[l[1]]), l[2]);
}

// Reads what detectCommunities stored, so it must run first. The values come in the order of
// g.nodes(), which is not the order by id once nodes are deleted.
std::vector<int> communities(const Graph& g) {
  std::vector<int> out;
  const auto* c = dynamic_cast<const IntegerProperty*>(g.getProperty("community"));
  for (node x : g.nodes()) out.push_back(c->getNodeValue(x));
  return out;
}

// Looks up by id, not by position, so it can also ask for the id of a deleted node.
int community(const Graph& g, unsigned id) {
  return dynamic_cast<const IntegerProperty*>(g.getProperty("community"))->getNodeValue(node(id));
}

// The three sizes differ, so numbering by size leaves one right answer: the clique of 6 is
// community 1, that of 5 is 2 and that of 4 is 3, although the clique of 4 has the lowest ids.
TEST(CommunitiesTest, CliquesAreFoundAndNumberedBySize) {
  for (auto method : {analysis::CommunityMethod::Leiden, analysis::CommunityMethod::Louvain}) {
    SCOPED_TRACE(method == analysis::CommunityMethod::Leiden ? "leiden" : "louvain");
    Graph g;
    cliques(g, {4, 6, 5});  // ids 0-3, 4-9, 10-14
    analysis::CommunityOptions o;
    o.method = method;
    EXPECT_EQ(analysis::detectCommunities(g, o).communities, 3u);
    for (unsigned id = 0; id < 15; ++id) EXPECT_EQ(community(g, id), id < 4 ? 3 : id < 10 ? 1 : 2);
    // Colours come from the stored community numbers, so this has to follow the detection. Node 4
    // is the first of the largest clique and must get the colour of community 1.
    analysis::colorByCommunity(g);
    const auto* color = g.getProperty<ColorProperty>("viewColor");
    EXPECT_EQ(color->getNodeValue(node(4)), analysis::communityColor(1));
    EXPECT_NE(analysis::communityColor(1), analysis::communityColor(2));
  }
}

// Joining two inner cliques pays when their link, 1, outweighs resolution * 22 * 22 / 174: each
// has a total degree of 22 and the doubled weight of the graph is 174. At resolution 1 that is
// 2.78, so the eight stay apart; at 0.05 it is 0.14, so some merge. Clique edges weigh 1 here, as
// the joins do.
TEST(CommunitiesTest, ResolutionChangesTheGrain) {
  Graph coarse, fine;
  cliques(coarse, {5, 5, 5, 5, 5, 5, 5, 5}, 1);
  cliques(fine, {5, 5, 5, 5, 5, 5, 5, 5}, 1);
  analysis::CommunityOptions o;
  o.resolution = 0.05;
  unsigned few = analysis::detectCommunities(coarse, o).communities;
  o.resolution = 1;
  unsigned many = analysis::detectCommunities(fine, o).communities;
  EXPECT_EQ(many, 8u);
  EXPECT_LT(few, many);
}

TEST(CommunitiesTest, LeidenKeepsTheBestOfItsStartsForASeed) {
  Graph g;
  exampleNetwork(g);
  analysis::CommunityOptions o;
  o.resolution = 2;
  const analysis::CommunityResult best = analysis::detectCommunities(g, o);
  EXPECT_GE(best.modularity, 0.2188);
  EXPECT_EQ(best.communities, 4u);
  // Copied now because the runs in the loop overwrite the community property.
  const std::vector<int> found = communities(g);
  for (unsigned long seed = 1; seed <= 20; ++seed) {
    o.seed = seed;
    o.starts = 1;
    // One start against ten from the same seed: more starts may only improve the result. The run
    // repeated after them must give the same double, not merely a close one.
    const double single = analysis::detectCommunities(g, o).modularity;
    o.starts = 10;
    const double ten = analysis::detectCommunities(g, o).modularity;
    EXPECT_GE(ten, single) << seed;
    EXPECT_EQ(analysis::detectCommunities(g, o).modularity, ten) << seed;
  }
  // The loop leaves starts at 10 and the seed at 20. With the seed back at 1, these runs must
  // equal the first one, which used the default seed and starts, on each number of threads, in
  // modularity and in the label of each node.
  o.seed = 1;
  for (unsigned threads : {1u, 2u, 7u}) {
    o.threads = threads;
    EXPECT_EQ(analysis::detectCommunities(g, o).modularity, best.modularity) << threads;
    EXPECT_EQ(communities(g), found) << threads;
  }

  // A fresh graph, so that no community property from the Leiden runs is present. Louvain gets a
  // looser bound, 0.15 against 0.2188.
  Graph louvain;
  exampleNetwork(louvain);
  o.method = analysis::CommunityMethod::Louvain;
  EXPECT_GT(analysis::detectCommunities(louvain, o).modularity, 0.15);
}

// A link holds two nodes together only if its weight exceeds resolution * k1 * k2 / 38, where k1
// and k2 are their weighted degrees. At 10 even link 8-10 fails: 10 * 4 * 2 / 38 is 2.1 against a
// weight of 1. So all 11 nodes end alone, and larger resolutions must also come to an end.
TEST(CommunitiesTest, HighResolutionsEndAndBadOnesAreRefused) {
  for (double r : {10.0, 1000.0, 1e300}) {
    SCOPED_TRACE(r);
    Graph g;
    exampleNetwork(g);
    analysis::CommunityOptions o;
    o.resolution = r;
    EXPECT_EQ(analysis::detectCommunities(g, o).communities, 11u);
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (double r : {std::nan(""), inf, -inf, 0.0, -1.0}) {
    for (auto method : {analysis::CommunityMethod::Leiden, analysis::CommunityMethod::Louvain}) {
      SCOPED_TRACE(r);
      Graph g;
      exampleNetwork(g);
      analysis::CommunityOptions o;
      o.resolution = r;
      o.method = method;
      EXPECT_THROW(analysis::detectCommunities(g, o), std::invalid_argument);
      // The resolution is checked before anything is written, so a refused call leaves the graph
      // without the property.
      EXPECT_FALSE(g.existProperty("community"));
    }
  }
  // Three weights whose sum is past the largest double.
  Graph huge;
  // Each weight is finite by itself, but two of them already add up to 3.4e308, beyond the 1.8e308
  // a double can hold. The fault lies in the graph and not in an option, hence runtime_error
  // rather than invalid_argument.
  cliques(huge, {3}, 1.7e308);
  EXPECT_THROW(analysis::detectCommunities(huge), std::runtime_error);
}

TEST(CommunitiesTest, DegenerateGraphs) {
  // With no nodes the calls must simply return; betweenness reports an exact run, not a skipped
  // one.
  Graph empty;
  EXPECT_EQ(analysis::detectCommunities(empty).communities, 0u);
  analysis::computePageRank(empty);
  EXPECT_EQ(analysis::computeBetweenness(empty).kind, analysis::BetweennessRun::Exact);

  Graph loners;  // no edges: each node alone
  std::vector<node> n;
  loners.addNodes(3, n);
  EXPECT_EQ(analysis::detectCommunities(loners).communities, 3u);
  // All sizes tie at 1, and the numbers then follow node order: node 0 is community 1 and node 2
  // is community 3.
  EXPECT_EQ(community(loners, 0), 1);
  EXPECT_EQ(community(loners, 2), 3);
  analysis::computePageRank(loners);
  EXPECT_NEAR(loners.getProperty<DoubleProperty>("pagerank")->getNodeValue(n[1]), 1.0 / 3, 1e-9);

  Graph gaps;  // deleted ids in the middle
  cliques(gaps, {3, 3});
  // Node 0 stays tied to node 2 by weight 5, against the join of weight 1 from 2 to 3, so there
  // are still two communities. Real communities count from 1, and the deleted id reads 0.
  gaps.delNode(node(1));
  EXPECT_EQ(analysis::detectCommunities(gaps).communities, 2u);
  EXPECT_EQ(community(gaps, 1), 0);
}

TEST(CentralityTest, PageRankSumsToOneAndBetweennessCountsPairs) {
  Graph star;  // a centre and four leaves
  star.setDirected(false);
  std::vector<node> n;
  star.addNodes(5, n);
  // Each path between two leaves passes through the centre, and each unordered pair counts once: 4
  // * 3 / 2 = 6. Counting both directions would give 12. No shortest path passes through a leaf.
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

// PageRank on its own thread is that of the graph when it started, whatever the caller does to
// the properties meanwhile, and the same as on the calling thread.
TEST(CentralityTest, PageRankAsideIsThePageRankOfTheGraphWhenItStarted) {
  Graph g;
  cliques(g, {4, 7, 3, 5}, 2);
  g.delNode(node(2));  // positions in g.nodes() are not ids
  Graph here;
  cliques(here, {4, 7, 3, 5}, 2);
  here.delNode(node(2));
  analysis::computePageRank(here);

  // The weights the ranking needs must be taken by the time the constructor returns, since the
  // next lines change them.
  analysis::PageRankAside aside(g);
  auto* weight = g.getProperty<DoubleProperty>("weight");
  // Clique edges drop from 2 to 1 while the joins stay at 1, so a ranking that read the weights
  // late would differ from the expected one.
  for (edge e : g.edges()) weight->setEdgeValue(e, 1);
  analysis::detectCommunities(g);
  // Results reach the graph only here. The comparison below is exact, since both ways must do the
  // same arithmetic in the same order.
  aside.store(g);
  const auto* pr = g.getProperty<DoubleProperty>("pagerank");
  const auto* expected = here.getProperty<DoubleProperty>("pagerank");
  for (node x : g.nodes()) EXPECT_EQ(pr->getNodeValue(x), expected->getNodeValue(x)) << x.id;

  Graph empty;
  analysis::PageRankAside none(empty);
  none.store(empty);
  EXPECT_EQ(empty.numberOfNodes(), 0u);
}

TEST(CentralityTest, SampledBetweennessEstimatesTheExactValue) {
  Graph g;
  cliques(g, {6, 6, 6, 6});
  analysis::computeBetweenness(g);
  const auto* bc = g.getProperty<DoubleProperty>("betweenness");
  // The later runs write to the same property that bc points to, so the exact values are kept
  // apart. No node is deleted, so a position in this vector is also an id.
  std::vector<double> exact;
  for (node x : g.nodes()) exact.push_back(bc->getNodeValue(x));

  // Every node as a source: the estimate is exact.
  analysis::BetweennessOptions all;
  // A limit of 0 rules out the exact run. The 29 samples asked for are cut to the 24 nodes there
  // are.
  all.exactLimit = 0;
  all.minSamples = g.numberOfNodes() + 5;
  analysis::BetweennessRun run = analysis::computeBetweenness(g, all);
  EXPECT_EQ(run.kind, analysis::BetweennessRun::Sampled);
  EXPECT_EQ(run.sources, g.numberOfNodes());
  for (node x : g.nodes()) EXPECT_NEAR(bc->getNodeValue(x), exact[x.id], 1e-9) << x.id;

  // Past the work limit, as many sources as it allows.
  analysis::BetweennessOptions budget;
  // One source costs one pass over the 63 edges, so a limit of 630 pays for 10. All 24 would cost
  // 1,512, which rules out the exact run, and the minimum of 3 is too low to matter.
  budget.workLimit = 10.0 * g.numberOfEdges();
  budget.minSamples = 3;
  run = analysis::computeBetweenness(g, budget);
  EXPECT_EQ(run.kind, analysis::BetweennessRun::Sampled);
  EXPECT_EQ(run.sources, 10u);

  analysis::BetweennessOptions none;
  none.exactLimit = 0;
  none.minSamples = 0;
  // A graph without earlier results, so that the missing property shows that a skipped run writes
  // nothing.
  Graph fresh;
  cliques(fresh, {3});
  EXPECT_EQ(analysis::computeBetweenness(fresh, none).kind, analysis::BetweennessRun::Skipped);
  EXPECT_FALSE(fresh.existProperty("betweenness"));
}

// A sparse random graph in several components, with a parallel edge, a loop and deleted ids.
void randomGraph(Graph& g, unsigned n, unsigned m, unsigned seed) {
  g.setDirected(false);
  std::vector<node> v;
  g.addNodes(n, v);
  std::mt19937 random(seed);
  // Both ends are drawn from 0 to n / 2 - 1 and shifted together, so no edge crosses the halves.
  // Equal draws give further loops.
  std::uniform_int_distribution<unsigned> pick(0, n / 2 - 1);
  for (unsigned k = 0; k < m; ++k) {
    const unsigned half = k % 2 ? n / 2 : 0;  // two halves that never meet
    g.addEdge(v[half + pick(random)], v[half + pick(random)]);
  }
  g.addEdge(v[0], v[1]);
  g.addEdge(v[0], v[1]);
  g.addEdge(v[2], v[2]);
  // Deleting an early node and the last one makes positions differ from ids from id 4 on, and
  // takes their edges along.
  g.delNode(v[3]);
  g.delNode(v[n - 1]);
}

// Values by position in g.nodes(), the order in which the igraph results are compared with them.
std::vector<double> betweennessOf(const Graph& g) {
  std::vector<double> out;
  const auto* bc = dynamic_cast<const DoubleProperty*>(g.getProperty("betweenness"));
  for (node x : g.nodes()) out.push_back(bc->getNodeValue(x));
  return out;
}

TEST(CentralityTest, BetweennessIsIgraphsAndTheSameBitsOnAnyThreadCount) {
  Graph g;
  randomGraph(g, 400, 900, 7);
  // The empty source list stands for all nodes as sources, which makes this the reference for the
  // exact runs.
  const std::vector<double> reference = analysis::betweenness(g, {});
  for (bool sampled : {false, true}) {
    SCOPED_TRACE(sampled ? "sampled" : "exact");
    analysis::BetweennessOptions o;
    if (sampled) {
      // A work limit of 1 is less than a single source costs, so the minimum of 37 decides.
      o.workLimit = 1;
      o.minSamples = 37;
    }
    std::vector<double> first;
    for (unsigned threads : {1u, 2u, 7u}) {
      o.threads = threads;
      const analysis::BetweennessRun run = analysis::computeBetweenness(g, o);
      EXPECT_EQ(run.kind,
                sampled ? analysis::BetweennessRun::Sampled : analysis::BetweennessRun::Exact);
      EXPECT_EQ(run.sources, sampled ? 37u : g.numberOfNodes());
      const std::vector<double> values = betweennessOf(g);
      // The run on one thread sets the values that the runs on 2 and 7 threads must match bit for
      // bit.
      if (first.empty()) first = values;
      EXPECT_EQ(values, first) << threads << " threads";
    }
    // igraph adds up in its own order, so here a tolerance is needed. It grows with the value: for
    // 1,000 it is about 1e-6.
    if (!sampled) {
      ASSERT_EQ(first.size(), reference.size());
      for (size_t k = 0; k < first.size(); ++k)
        EXPECT_NEAR(first[k], reference[k], 1e-9 * (1 + reference[k])) << k;
    }
  }
  // The sample of the default seed against igraph's paths from the same sources.
  analysis::BetweennessOptions o;
  o.workLimit = 1;
  o.minSamples = 37;
  o.threads = 3;
  analysis::computeBetweenness(g, o);
  std::vector<unsigned> all(g.numberOfNodes());
  std::iota(all.begin(), all.end(), 0u);
  // Repeats the library's draw: the same generator, seed and order of swaps. Step i swaps in a
  // node from i to the end, so the first 37 entries are distinct. A change to the way the library
  // samples has to be made here too, or the two estimates come from different sources.
  std::mt19937_64 random(o.seed);
  for (unsigned i = 0; i < 37; ++i)
    std::swap(all[i], all[std::uniform_int_distribution<unsigned>(i, all.size() - 1)(random)]);
  all.resize(37);
  std::sort(all.begin(), all.end());
  const std::vector<double> estimate = analysis::betweenness(g, all), ours = betweennessOf(g);
  for (size_t k = 0; k < ours.size(); ++k)
    EXPECT_NEAR(ours[k], estimate[k], 1e-9 * (1 + estimate[k])) << k;
}

}  // namespace
}  // namespace nrv
