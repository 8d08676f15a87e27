// Leiden on small graphs with known answers, its modularity, and its independence from threads.
#include "norvane/analysis/leiden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "norvane/analysis/igraphadapter.h"
#include "norvane/graph/graph.h"

namespace nrv {
namespace {

using Links = std::vector<std::tuple<unsigned, unsigned, double>>;

// Each link becomes an edge of its own, so parallel links and self-loops survive. In an empty
// graph the ids equal the indices used in the links, which lets results be compared by index.
void build(Graph& g, unsigned nodes, const Links& links) {
  g.setDirected(false);
  std::vector<node> n;
  g.addNodes(nodes, n);
  auto* weight = g.getProperty<DoubleProperty>("weight");
  for (const auto& [a, b, w] : links) weight->setEdgeValue(g.addEdge(n[a], n[b]), w);
}

// Cliques of `size` nodes from node `first` on, links weighing `w`.
void clique(Links& links, unsigned first, unsigned size, double w = 1) {
  // Appends size * (size - 1) / 2 links, 10 for five nodes, so several cliques can share one list.
  for (unsigned i = 0; i < size; ++i)
    for (unsigned j = i + 1; j < size; ++j) links.emplace_back(first + i, first + j, w);
}

// Modularity straight from its definition over pairs of nodes, as a check on the library's.
double pairModularity(unsigned nodes, const Links& links, const std::vector<uint32_t>& group,
                      double resolution) {
  // A full matrix and a double loop over the nodes: slow but plain, and meant for small graphs.
  std::vector<std::vector<double>> a(nodes, std::vector<double>(nodes, 0));
  double m = 0;
  for (const auto& [x, y, w] : links) {
    a[x][y] += w;
    a[y][x] += w;  // a self-loop counts twice on the diagonal
    m += w;
  }
  // The weighted degree of a node is the sum of its row. All degrees together make 2 * m, because
  // each link was entered twice.
  std::vector<double> k(nodes, 0);
  for (unsigned i = 0; i < nodes; ++i)
    for (unsigned j = 0; j < nodes; ++j) k[i] += a[i][j];
  // Each ordered pair in one group adds its link weight less the weight expected from the degrees.
  // A single node with a self-loop of 2 has a = 4, k = 4 and m = 2, so 4 - 16 / 4 = 0. The total
  // weight must not be 0, as both steps divide by it; the caller handles a graph without links
  // itself.
  double q = 0;
  for (unsigned i = 0; i < nodes; ++i)
    for (unsigned j = 0; j < nodes; ++j)
      if (group[i] == group[j]) q += a[i][j] - resolution * k[i] * k[j] / (2 * m);
  return q / (2 * m);
}

// Labels renamed in order of first appearance, so partitions compare whatever their numbers.
std::vector<uint32_t> canonical(const std::vector<uint32_t>& labels) {
  // The map's size is read before the insertion, so a new label gets the next free number, and
  // emplace leaves a known label as it is. {7, 3, 7} becomes {0, 1, 0}.
  std::map<uint32_t, uint32_t> to;
  std::vector<uint32_t> out;
  for (uint32_t l : labels)
    out.push_back(to.emplace(l, static_cast<uint32_t>(to.size())).first->second);
  return out;
}

// The expected labels must be numbered in order of first appearance, since they are compared with
// canonical() of the result.
struct Case {
  const char* name;
  unsigned nodes;
  Links links;
  std::vector<uint32_t> expected;
  double resolution = 1;
};

// Each answer follows from weighing a link against resolution * k1 * k2 / (2 * m). For the pair
// with self-loops both degrees are 11 and 2 * m is 22, so a link of 1 stands against 5.5 and they
// part. Without the loops it would be 1 against 0.5.
std::vector<Case> knownAnswers() {
  std::vector<Case> cases;
  {
    // The split keeps 20 of the 21 links inside and halves the total degree, so its modularity is
    // 20 / 21 - 1 / 2, about 0.452.
    Case c{"two cliques joined by one link", 10, {}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}};
    clique(c.links, 0, 5);
    clique(c.links, 5, 5);
    c.links.emplace_back(4, 5, 1);
    cases.push_back(c);
  }
  {
    Case c{"a ring of eight cliques", 40, {}, {}};
    for (unsigned q = 0; q < 8; ++q) {
      clique(c.links, 5 * q, 5);
      // The remainder closes the ring: the last clique links node 39 to node 0.
      c.links.emplace_back(5 * q + 4, (5 * q + 5) % 40, 1);
      for (unsigned i = 0; i < 5; ++i) c.expected.push_back(q);
    }
    cases.push_back(c);
  }
  // A square whose heavy sides pair its corners, then the same square with the weights swapped.
  cases.push_back(
      {"weights pair a with b", 4, {{0, 1, 10}, {1, 2, 1}, {2, 3, 10}, {3, 0, 1}}, {0, 0, 1, 1}});
  cases.push_back(
      {"weights pair b with c", 4, {{0, 1, 1}, {1, 2, 10}, {2, 3, 1}, {3, 0, 10}}, {0, 1, 1, 0}});
  cases.push_back({"no links", 3, {}, {0, 1, 2}});
  cases.push_back({"a single node", 1, {}, {0}});
  cases.push_back({"a single node with a self-loop", 1, {{0, 0, 2}}, {0}});
  // Heavy self-loops keep two linked nodes apart; without them the two would rather be together.
  cases.push_back({"self-loops that part a pair", 2, {{0, 0, 5}, {1, 1, 5}, {0, 1, 1}}, {0, 1}});
  cases.push_back(
      {"a triangle without self-loops", 3, {{0, 1, 1}, {1, 2, 1}, {0, 2, 1}}, {0, 0, 0}});
  {
    // Node 0 is isolated and comes first, so it takes label 0 and the clique label 1.
    Case c{"isolated nodes beside a clique", 7, {}, {0, 1, 1, 1, 1, 2, 3}};
    clique(c.links, 1, 4);
    cases.push_back(c);
  }
  {
    // The same ring as above. Each clique has a degree of 22 and 2 * m is 176, so joining two
    // neighbours sets their link of 1 against 2.75 times the resolution: too much at 1, but only
    // 0.0275 at 0.01.
    Case c{"a low resolution joins the ring", 40, {}, std::vector<uint32_t>(40, 0), 0.01};
    for (unsigned q = 0; q < 8; ++q) {
      clique(c.links, 5 * q, 5);
      c.links.emplace_back(5 * q + 4, (5 * q + 5) % 40, 1);
    }
    cases.push_back(c);
  }
  return cases;
}

TEST(LeidenTest, FindsKnownPartitionsWithTheirModularity) {
  for (const Case& c : knownAnswers()) {
    SCOPED_TRACE(c.name);
    Graph g;
    build(g, c.nodes, c.links);
    const analysis::LinkGraph links = analysis::linkGraphOf(g);
    const analysis::LeidenResult found = analysis::leiden(links, c.resolution, 1);
    EXPECT_EQ(canonical(found.membership), c.expected);
    // Without links the definition divides by zero; the library is expected to give 0 there.
    const double reference =
        c.links.empty() ? 0 : pairModularity(c.nodes, c.links, c.expected, c.resolution);
    // Two separate checks: the modularity that leiden reports with its result, and modularity()
    // applied to the expected partition.
    EXPECT_NEAR(found.modularity, reference, 1e-12);
    EXPECT_NEAR(analysis::modularity(links, c.expected, c.resolution), reference, 1e-12);
  }
}

TEST(LeidenTest, ModularityOfAnyPartitionMatchesItsDefinition) {
  // Parallel links, a self-loop, a link of weight 0 and a deleted node in the middle.
  const Links links = {{0, 1, 2}, {0, 1, 1}, {1, 2, 3}, {2, 2, 4},  {3, 4, 0.5},
                       {4, 5, 1}, {5, 0, 2}, {2, 5, 0}, {3, 5, 1.5}};
  Graph g;
  build(g, 7, links);
  // Node 6 has the highest id, so nodes 0 to 5 keep their places, and its edge goes with it. The
  // list of links therefore still describes the graph for the reference computed over 6 nodes.
  g.addEdge(node(6), node(0));
  g.delNode(node(6));
  const analysis::LinkGraph csr = analysis::linkGraphOf(g);
  ASSERT_EQ(csr.size(), 6u);
  const std::vector<std::vector<uint32_t>> partitions = {
      {0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5}, {0, 0, 0, 1, 1, 1}, {0, 1, 0, 1, 0, 1}};
  for (double resolution : {0.5, 1.0, 3.0})
    for (const auto& p : partitions)
      EXPECT_NEAR(analysis::modularity(csr, p, resolution), pairModularity(6, links, p, resolution),
                  1e-12)
          << resolution;
}

// Groups of `size` nodes, each pair linked with probability `inside` within a group and
// `across` between groups; integer weights 1 to 3.
void plantedPartition(Graph& g, unsigned groups, unsigned size, double inside, double across,
                      uint64_t seed) {
  std::mt19937_64 random(seed);
  // The top 53 bits times 2^-53 give a number from 0 up to but not including 1. The standard fixes
  // the sequence of this generator but not the results of its distributions, so the graph is the
  // same with any library.
  const auto unit = [&] { return static_cast<double>(random() >> 11) * 0x1.0p-53; };
  g.setDirected(false);
  std::vector<node> n;
  const unsigned count = groups * size;
  g.addNodes(count, n);
  // Integer weights here, doubles in build(): linkGraphOf has to read both.
  auto* weight = g.getProperty<IntegerProperty>("weight");
  for (unsigned i = 0; i < count; ++i)
    for (unsigned j = i + 1; j < count; ++j)
      if (unit() < (i / size == j / size ? inside : across))
        weight->setEdgeValue(g.addEdge(n[i], n[j]), 1 + static_cast<int>(random() % 3));
}

TEST(LeidenTest, SameResultOnAnyNumberOfThreads) {
  Graph g;
  plantedPartition(g, 20, 40, 0.2, 0.01, 3);
  const analysis::LinkGraph links = analysis::linkGraphOf(g);
  for (unsigned long seed : {1ul, 99ul}) {
    // The run on one thread is the reference. Labels and modularity must be equal to the last bit,
    // so the threads may change neither the order of sums nor the choice among the ten starts.
    const analysis::LeidenResult one = analysis::leiden(links, 1.5, seed, 10, 1);
    for (unsigned threads : {2u, 7u}) {
      const analysis::LeidenResult many = analysis::leiden(links, 1.5, seed, 10, threads);
      EXPECT_EQ(many.membership, one.membership) << seed << " seed, " << threads << " threads";
      EXPECT_EQ(many.modularity, one.modularity) << seed << " seed, " << threads << " threads";
    }
  }
}

TEST(LeidenTest, PlantedPartitionAtLeastAsGoodAsLouvain) {
  // 3,000 nodes in 40 groups: clear ones, and ones with more links across than inside.
  for (double across : {0.0015, 0.004}) {
    Graph g;
    // A node expects about 15 links inside and 4 across in the first graph, but 9 inside and 12
    // across in the second, where the groups are much harder to see.
    plantedPartition(g, 40, 75, across < 0.002 ? 0.2 : 0.12, across, 11);
    const analysis::LinkGraph links = analysis::linkGraphOf(g);
    for (double resolution : {1.0, 2.0, 4.0}) {
      SCOPED_TRACE(testing::Message() << across << " across, resolution " << resolution);
      const analysis::LeidenResult ours = analysis::leiden(links, resolution, 1, 10, 4);
      const analysis::Partition louvain = analysis::louvain(g, resolution, 1);
      // Both methods are heuristics, so a shortfall of 0.002 is allowed.
      EXPECT_GE(ours.modularity, louvain.modularity - 0.002);
      std::vector<uint32_t> group(louvain.membership.begin(), louvain.membership.end());
      // Louvain's own figure must agree with modularity() on its partition; otherwise the
      // comparison above would set two different measures against each other.
      EXPECT_NEAR(analysis::modularity(links, group, resolution), louvain.modularity, 1e-12);
    }
  }
}

TEST(LeidenTest, ExtremeAndNegativeWeightsEndWithAPartition) {
  // The sets cover weights too far apart to add without loss, a negative weight, mostly zero
  // weights, and weights at the bottom of the range of a double, where 5e-324 is the smallest
  // value above 0.
  const std::vector<std::vector<double>> weightSets = {
      {1e-300, 1, 1e300}, {-2, 1, 3}, {0, 0, 1}, {1e-308, 2e-308, 5e-324}};
  for (const auto& weights : weightSets) {
    SCOPED_TRACE(testing::Message() << weights[0] << ", " << weights[1] << ", " << weights[2]);
    Links links;
    std::mt19937_64 random(5);
    for (unsigned k = 0; k < 600; ++k)
      links.emplace_back(random() % 150, random() % 150, weights[random() % 3]);
    Graph g;
    build(g, 150, links);
    const analysis::LeidenResult found = analysis::leiden(analysis::linkGraphOf(g), 1, 1, 3, 2);
    ASSERT_EQ(found.membership.size(), 150u);
    // The labels 0, 0, 1, 0, 2 pass, while 0, 2 fails because 2 comes before 1 has been seen.
    uint32_t next = 0;  // labels dense from 0, in order of first appearance
    for (uint32_t label : found.membership) {
      EXPECT_LE(label, next);
      if (label == next) ++next;
    }
    EXPECT_TRUE(std::isfinite(found.modularity));
  }
}

TEST(LeidenTest, RefusesBadResolutionsAndHugeWeights) {
  Graph g;
  Links links;
  clique(links, 0, 3);
  build(g, 3, links);
  const analysis::LinkGraph csr = analysis::linkGraphOf(g);
  for (double r : {0.0, -1.0, std::nan(""), HUGE_VAL})
    EXPECT_THROW(analysis::leiden(csr, r, 1), std::invalid_argument) << r;
  Graph huge;
  // The link and the self-loop are finite, but their sum of 2e308 is not. The refusal comes while
  // the link graph is built, before leiden could run.
  build(huge, 2, {{0, 1, 1e308}, {1, 1, 1e308}});
  EXPECT_THROW(analysis::linkGraphOf(huge), std::runtime_error);
}

}  // namespace
}  // namespace nrv
