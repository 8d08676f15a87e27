// The co-authorship network from both kinds of bibliography graph.
#include "bibnet/coauthorship.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include "network_fixture.h"

namespace nrv {
namespace {

using testing::between;
using testing::byName;
using testing::Paper;

// p1 and p2 list Ann and Bob in opposite orders, so the weight and the span of years of that pair
// must come from two papers joined whatever the order.
const std::vector<Paper> kPapers = {
    {"p1", 2001, {"Ann", "Bob", "Cy"}},
    {"p2", 2005, {"Bob", "Ann"}},
    {"p3", 0, {"Ann"}},                   // no year, single author
    {"p4", 1999, {"Bob", "Dee", "Bob"}},  // an author listed twice
};

// The property must exist and hold integers, as the result of the cast is used unchecked.
int intValue(const Graph& g, const char* name, node n) {
  return dynamic_cast<const IntegerProperty*>(g.getProperty(name))->getNodeValue(n);
}
int intValue(const Graph& g, const char* name, edge e) {
  return dynamic_cast<const IntegerProperty*>(g.getProperty(name))->getEdgeValue(e);
}
double weight(const Graph& g, edge e) {
  return dynamic_cast<const DoubleProperty*>(g.getProperty("weight"))->getEdgeValue(e);
}

TEST(CoauthorshipTest, AuthorsAndPublicationsGiveOneWeightedUndirectedEdgePerPair) {
  Graph source, net;
  testing::authorsAndPublications(source, kPapers);
  bibnet::buildCoauthorship(source, net);
  EXPECT_FALSE(net.isDirected());
  ASSERT_EQ(net.numberOfNodes(), 4u);
  ASSERT_EQ(net.numberOfEdges(), 4u);  // Ann-Bob, Ann-Cy, Bob-Cy, Bob-Dee
  node ann = byName(net, "Ann"), bob = byName(net, "Bob"), cy = byName(net, "Cy"),
       dee = byName(net, "Dee");
  struct Row {
    node n;
    int papers, first, last, coauthors;
  };
  // Ann's three papers include the yearless p3, which raises her count and leaves her span at 2001
  // to 2005. Bob is listed twice on p4, yet that paper counts once beside p1 and p2, and his
  // co-authors are Ann, Cy and Dee.
  for (const Row& r : {Row{ann, 3, 2001, 2005, 2}, Row{bob, 3, 1999, 2005, 3},
                       Row{cy, 1, 2001, 2001, 2}, Row{dee, 1, 1999, 1999, 1}}) {
    SCOPED_TRACE(r.n.id);
    EXPECT_EQ(intValue(net, "papers", r.n), r.papers);
    EXPECT_EQ(intValue(net, "first year", r.n), r.first);
    EXPECT_EQ(intValue(net, "last year", r.n), r.last);
    EXPECT_EQ(intValue(net, "co-authors", r.n), r.coauthors);
    // 0 stands for no community: building the network does not look for them.
    EXPECT_EQ(intValue(net, "community", r.n), 0);
  }
  edge ab = between(net, ann, bob);
  ASSERT_TRUE(ab.isValid());
  EXPECT_DOUBLE_EQ(weight(net, ab), 2);
  EXPECT_EQ(intValue(net, "first year", ab), 2001);
  EXPECT_EQ(intValue(net, "last year", ab), 2005);
  EXPECT_DOUBLE_EQ(weight(net, between(net, bob, dee)), 1);
  // The lower id is the source of each edge, so a pair is written one way even though the network
  // is undirected and p2 names Bob before Ann.
  for (edge e : net.edges()) EXPECT_LT(net.source(e).id, net.target(e).id);
  EXPECT_EQ(dynamic_cast<const StringProperty*>(net.getProperty("viewLabel"))->getNodeValue(cy),
            "Cy");
}

// "19xx" and "198?" read as 19 and 198: no year, rather than one that stretches every time scale.
TEST(CoauthorshipTest, YearsOfFewerThanFourDigitsAreNone) {
  Graph source, net;
  testing::authorsAndPublications(
      source, {{"p1", 19, {"Ann", "Bob"}}, {"p2", 1998, {"Ann", "Bob"}}, {"p3", 198, {"Ann"}}});
  bibnet::buildCoauthorship(source, net);
  const node ann = byName(net, "Ann"), bob = byName(net, "Bob");
  // All three papers count, but only p2 has a usable year, so the first, last and mean years are
  // all 1998. Taking 19 as a year would pull the first year down to 19.
  EXPECT_EQ(intValue(net, "papers", ann), 3);
  EXPECT_EQ(intValue(net, "first year", ann), 1998);
  EXPECT_EQ(intValue(net, "last year", ann), 1998);
  EXPECT_DOUBLE_EQ(
      dynamic_cast<const DoubleProperty*>(net.getProperty("mean year"))->getNodeValue(ann), 1998);
  EXPECT_EQ(intValue(net, "first year", between(net, ann, bob)), 1998);
}

// A paper of k authors gives each of its pairs 1 / (k - 1). p1 has three authors, so Ann-Bob gets
// 1/2 from it and 1 from p2, while Ann-Cy has only the 1/2.
TEST(CoauthorshipTest, FractionalCountingSharesEachPaperAmongItsPairs) {
  Graph source, net;
  testing::authorsAndPublications(source, kPapers);
  bibnet::CoauthorshipOptions o;
  o.fractional = true;
  bibnet::buildCoauthorship(source, net, o);
  node ann = byName(net, "Ann"), bob = byName(net, "Bob"), cy = byName(net, "Cy");
  EXPECT_DOUBLE_EQ(weight(net, between(net, ann, bob)), 0.5 + 1);
  EXPECT_DOUBLE_EQ(weight(net, between(net, ann, cy)), 0.5);
  // Bob twice on p4 is one author: p4 has two, so its one pair weighs 1.
  EXPECT_DOUBLE_EQ(weight(net, between(net, bob, byName(net, "Dee"))), 1);
}

TEST(CoauthorshipTest, AuthorsGraphCountsOnlyCoauthoredPapers) {
  Graph source, net;
  testing::authorsOnly(source, kPapers);
  bibnet::buildCoauthorship(source, net);
  ASSERT_EQ(net.numberOfEdges(), 4u);
  node ann = byName(net, "Ann"), bob = byName(net, "Bob");
  EXPECT_EQ(intValue(net, "papers", ann), 2);  // p3 has no edge to show it
  // p4 gives the source two edges between Bob and Dee and a loop from Bob to himself. All carry
  // the key p4 and must count as one paper, and the loop must not make Bob his own co-author.
  EXPECT_EQ(intValue(net, "papers", bob), 3);
  EXPECT_DOUBLE_EQ(weight(net, between(net, ann, bob)), 2);
  EXPECT_EQ(intValue(net, "co-authors", bob), 3);
}

TEST(CoauthorshipTest, YearsAndAuthorLimitApplyBeforeCounting) {
  struct Case {
    const char* what;
    int from, to;
    unsigned maxAuthors;
    int annPapers;
    unsigned nodes, edges;
  };
  // A maxAuthors of 0 sets no limit. Either bound on the years drops p3, which has none, although
  // its stored 0 lies below 2001. So "up to 2001" keeps p1 and p4: one paper for Ann, and four
  // edges, three from p1 and Bob-Dee from p4.
  const Case cases[] = {
      {"from 2000", 2000, INT_MAX, 0, 2, 3, 3},  // p4 and yearless p3 left out
      {"up to 2001", INT_MIN, 2001, 0, 1, 4, 4},
      {"no paper in range", 2010, 2020, 0, 0, 0, 0},
      {"two authors at most", INT_MIN, INT_MAX, 2, 3, 4, 2},  // p1 counts, links nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Graph source, net;
    testing::authorsAndPublications(source, kPapers);
    bibnet::CoauthorshipOptions o;
    o.fromYear = c.from;
    o.toYear = c.to;
    o.maxAuthors = c.maxAuthors;
    bibnet::buildCoauthorship(source, net, o);
    EXPECT_EQ(net.numberOfNodes(), c.nodes);
    EXPECT_EQ(net.numberOfEdges(), c.edges);
    node ann = byName(net, "Ann");
    // With no paper in range the network is empty and Ann's node is invalid, so it must not be
    // used to read a value; she then counts as having 0 papers.
    EXPECT_EQ(ann.isValid() ? intValue(net, "papers", ann) : 0, c.annPapers);
  }
}

TEST(CoauthorshipTest, ASavedNetworkIsTakenAsItIs) {
  Graph source, net, again;
  testing::authorsAndPublications(source, kPapers);
  bibnet::buildCoauthorship(source, net);
  // Gaps at the front and in the middle of the ids, as the filters leave them.
  net.delNode(byName(net, "Ann"));
  net.delNode(byName(net, "Cy"));
  // Differs from the 0 that building gives, so that a community carried over can be told from one
  // that was reset.
  net.getProperty<IntegerProperty>("community")->setNodeValue(byName(net, "Dee"), 4);
  bibnet::buildCoauthorship(net, again);
  ASSERT_EQ(again.numberOfNodes(), 2u);
  ASSERT_EQ(again.numberOfEdges(), 1u);
  node bob = byName(again, "Bob"), dee = byName(again, "Dee");
  ASSERT_TRUE(bob.isValid() && dee.isValid());
  // Bob keeps 3 papers although his one remaining edge stands for p4 alone: the values are carried
  // over, not counted again from the edges.
  EXPECT_EQ(intValue(again, "papers", bob), 3);
  EXPECT_EQ(intValue(again, "first year", bob), 1999);
  EXPECT_EQ(intValue(again, "papers", dee), 1);
  EXPECT_EQ(intValue(again, "community", dee), 4) << "communities found before are kept";
  EXPECT_EQ(intValue(again, "community", bob), 0);
  EXPECT_EQ(intValue(again, "last year", between(again, bob, dee)), 1999);

  struct Refused {
    const char* option;
    void (*set)(bibnet::CoauthorshipOptions&);
  };
  // These options need the single papers, and an edge of a network holds only their total and span
  // of years. Each case sets one option alone, so that the exception can be matched to the option
  // that caused it.
  for (const Refused& r :
       {Refused{"fractional", [](bibnet::CoauthorshipOptions& o) { o.fractional = true; }},
        Refused{"maxAuthors", [](bibnet::CoauthorshipOptions& o) { o.maxAuthors = 3; }},
        Refused{"toYear", [](bibnet::CoauthorshipOptions& o) { o.toYear = 2000; }}}) {
    bibnet::CoauthorshipOptions counting;
    r.set(counting);
    Graph refused;
    try {
      bibnet::buildCoauthorship(net, refused, counting);
      // Reached only when nothing was thrown, as a throw goes straight to the handler.
      ADD_FAILURE() << r.option << " was accepted";
    } catch (const bibnet::RecountRefused& e) {
      EXPECT_EQ(e.option(), r.option);
    }
  }
}

TEST(CoauthorshipTest, WholeSumsOfFractionalSharesAreWhole) {
  // One paper of two and three of four: 1 + 3 x 1/3 is exactly 2, in any order of the papers.
  for (bool twoFirst : {true, false}) {
    std::vector<Paper> papers;
    // The order matters to a plain sum of doubles: 1 + 1/3 + 1/3 + 1/3 ends at 1.9999999999999998,
    // while the thirds added first make 1 and then 2.
    if (twoFirst) papers.push_back({"two", 2001, {"Ann", "Bob"}});
    for (const char* k : {"q1", "q2", "q3"})
      papers.push_back({k, 2002, {"Ann", "Bob", "Cy", "Dee"}});
    if (!twoFirst) papers.push_back({"two", 2001, {"Ann", "Bob"}});
    Graph source, net;
    testing::authorsAndPublications(source, papers);
    bibnet::CoauthorshipOptions o;
    o.fractional = true;
    bibnet::buildCoauthorship(source, net, o);
    // Compared exactly, because EXPECT_DOUBLE_EQ allows a few units in the last place and would
    // accept the sum that falls just short of 2.
    EXPECT_EQ(weight(net, between(net, byName(net, "Ann"), byName(net, "Bob"))), 2.0);
    EXPECT_EQ(weight(net, between(net, byName(net, "Cy"), byName(net, "Dee"))), 1.0);
  }
}

TEST(CoauthorshipTest, DegenerateInputs) {
  {
    Graph source, net;
    bibnet::buildCoauthorship(source, net);
    EXPECT_EQ(net.numberOfNodes(), 0u);
    EXPECT_FALSE(net.isDirected());
  }
  {
    Graph source, net;
    // A single author forms no pair but still gets a node.
    testing::authorsAndPublications(source, {{"solo", 2000, {"Ann"}}});
    bibnet::buildCoauthorship(source, net);
    EXPECT_EQ(net.numberOfNodes(), 1u);
    EXPECT_EQ(net.numberOfEdges(), 0u);
  }
  {
    // An author with 1,000 co-authors on one paper, and the same paper over the limit.
    std::vector<std::string> many{"Hub"};
    for (int k = 0; k < 1000; ++k) many.push_back("A" + std::to_string(k));
    // A limit of 0 lets the paper link all its authors, 1001 x 1000 / 2 = 500500 pairs. A limit of
    // 100 drops the pairs but keeps the authors, and Hub still has the paper counted.
    for (unsigned limit : {0u, 100u}) {
      Graph source, net;
      testing::authorsAndPublications(source, {{"big", 2020, many}});
      bibnet::CoauthorshipOptions o;
      o.maxAuthors = limit;
      bibnet::buildCoauthorship(source, net, o);
      node hub = byName(net, "Hub");
      EXPECT_EQ(net.numberOfNodes(), 1001u);
      EXPECT_EQ(net.numberOfEdges(), limit == 0 ? 1001u * 1000 / 2 : 0u);
      EXPECT_EQ(intValue(net, "co-authors", hub), limit == 0 ? 1000 : 0);
      EXPECT_EQ(intValue(net, "papers", hub), 1);
    }
  }
}

// Every value of a network, doubles to the last bit, in the order of its ids.
std::string snapshot(const Graph& net, const bibnet::AuthorPapers& papers) {
  std::string out;
  // Only numbers go through the buffer, as their length is bounded. A name can have any length, so
  // it is appended to the string directly.
  char buf[96];
  const auto* names = dynamic_cast<const StringProperty*>(net.getProperty("name"));
  const auto* mean = dynamic_cast<const DoubleProperty*>(net.getProperty("mean year"));
  for (node n : net.nodes()) {
    // %a writes a double in hexadecimal without rounding, so values that differ in one bit give
    // different text.
    std::snprintf(buf, sizeof buf, "n%u %d %d %d %d %a|", n.id, intValue(net, "papers", n),
                  intValue(net, "first year", n), intValue(net, "last year", n),
                  intValue(net, "co-authors", n), mean->getNodeValue(n));
    out += buf + names->getNodeValue(n) + "\n";
  }
  for (edge e : net.edges()) {
    std::snprintf(buf, sizeof buf, "e%u %u-%u %a %d %d\n", e.id, net.source(e).id, net.target(e).id,
                  weight(net, e), intValue(net, "first year", e), intValue(net, "last year", e));
    out += buf;
  }
  for (size_t k = 0; k < papers.publications.size(); ++k)
    out += std::to_string(papers.publications[k].id) + " " + papers.titles[k] + "\n";
  for (size_t s : papers.start) out += std::to_string(s) + " ";
  for (unsigned p : papers.papers) out += std::to_string(p) + " ";
  return out;
}

// Enough authors for several rounds of the work shared out, hubs with many co-authors, papers
// of one to a dozen authors (some listed twice), without a year and over the author limit.
TEST(CoauthorshipTest, TheNetworkIsTheSameForAnyNumberOfThreads) {
  // With a fixed seed mt19937 gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<Paper> papers;
  const unsigned authors = 70000;
  for (unsigned k = 0; k < 90000; ++k) {
    Paper p{"k" + std::to_string(k), random() % 5 == 0 ? 0 : 1990 + int(random() % 30), {}};
    // About one paper in eight draws from 1 to 12 authors and the rest from 1 to 4, so that some
    // exceed the limit of 10 set below.
    const unsigned size = 1 + random() % (random() % 8 == 0 ? 12 : 4);
    for (unsigned i = 0; i < size; ++i) {
      // Squaring a uniform draw makes the low indices hubs.
      const double u = (random() % 100000) / 100000.0;
      // A draw of 0.5 gives author 17500 of 70000, so about half of the draws fall on the lowest
      // quarter of the indices.
      p.authors.push_back("A" + std::to_string(unsigned(u * u * authors)));
    }
    if (k % 97 == 0) p.authors.push_back(p.authors.front());
    papers.push_back(std::move(p));
  }
  using Make = void (*)(Graph&, const std::vector<Paper>&);
  for (Make make : {Make(testing::authorsAndPublications), Make(testing::authorsOnly)}) {
    Graph source;
    make(source, papers);
    auto* titles = source.getProperty<StringProperty>("title");
    // Titles made from node ids differ from each other, so a title listed beside the wrong
    // publication shows in the snapshot.
    for (node n : source.nodes()) titles->setNodeValue(n, "t" + std::to_string(n.id));
    for (bool fractional : {false, true}) {
      SCOPED_TRACE(fractional ? "fractional" : "whole");
      // Starts empty for each way of counting, as whole and fractional weights are not comparable.
      std::string first;
      for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        bibnet::CoauthorshipOptions o;
        o.fractional = fractional;
        o.maxAuthors = 10;
        o.threads = threads;
        Graph net;
        bibnet::AuthorPapers listed;
        bibnet::buildCoauthorship(source, net, o, listed);
        ASSERT_GT(net.numberOfEdges(), 100000u);
        const std::string now = snapshot(net, listed);
        // The run on one thread must come first, as it sets the text the others are held against.
        // The strings are compared inside EXPECT_TRUE, which keeps a failure from printing two
        // whole networks.
        if (threads == 1)
          first = now;
        else
          EXPECT_TRUE(now == first) << "the network differs from the one of one thread";
      }
    }
  }
}

}  // namespace
}  // namespace nrv
