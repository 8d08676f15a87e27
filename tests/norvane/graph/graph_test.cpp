// Guarantees of the graph store and its typed properties.
#include "norvane/graph/graph.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace nrv {
namespace {

// Nodes take ids 0 to 3 and edges 0 to 3 in the order they are added. Deleting node 1 takes edges
// 0, 1 and 2 with it, so only edge 3 (node 0 to node 3) is left. Ids of dead elements stay as
// gaps: the bound still says 4 while three nodes live, so an array indexed by id must be sized by
// nodeIdBound(), not numberOfNodes().
TEST(GraphTest, IdsAreDenseAndDeletionLeavesGaps) {
  Graph g;
  node a = g.addNode();
  std::vector<node> more{a};
  // addNodes appends to the vector it is given: the node already in it stays at index 0, and the
  // three new ones follow.
  g.addNodes(3, more);
  ASSERT_EQ(more.size(), 4u);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(more[i].id, i);
  edge e1 = g.addEdge(more[1], more[2]);
  edge loop = g.addEdge(more[1], more[1]);
  edge parallel = g.addEdge(more[1], more[2]);
  g.addEdge(more[0], more[3]);
  // One for e1, two for the loop and one for the parallel edge make 4.
  EXPECT_EQ(g.deg(more[1]), 4u);  // the self-loop counts twice

  // The loop sits twice in this node's list but must lower the edge count only once: 4 edges less
  // 3 gives the 1 checked below.
  g.delNode(more[1]);
  EXPECT_FALSE(g.isElement(more[1]));
  EXPECT_FALSE(g.isElement(e1));
  EXPECT_FALSE(g.isElement(loop));
  EXPECT_FALSE(g.isElement(parallel));
  EXPECT_EQ(g.numberOfNodes(), 3u);
  EXPECT_EQ(g.numberOfEdges(), 1u);
  EXPECT_EQ(g.deg(more[2]), 0u);
  EXPECT_EQ(g.nodes(), (std::vector<node>{node(0), node(2), node(3)}));
  EXPECT_EQ(g.edges(), (std::vector<edge>{edge(3)}));
  EXPECT_EQ(g.nodeIdBound(), 4u);
  EXPECT_EQ(g.addNode().id, 4u);  // ids are never reused
  EXPECT_EQ(g.nodes().back().id, 4u);
  EXPECT_FALSE(g.isElement(node()));
  EXPECT_FALSE(g.isElement(node(99)));
}

// A node has one list for both directions, so b, which comes in to n[0], stands between edges that
// go out. A self-loop takes two neighbouring entries. Deletion must close the gap without
// reordering the rest.
TEST(GraphTest, IncidentEdgesKeepCreationOrderThroughDeletions) {
  Graph g;
  std::vector<node> n;
  g.addNodes(3, n);
  edge a = g.addEdge(n[0], n[1]);
  edge loop = g.addEdge(n[0], n[0]);
  edge b = g.addEdge(n[2], n[0]);
  edge c = g.addEdge(n[0], n[2]);
  using Edges = std::vector<edge>;
  EXPECT_EQ(g.incidentEdges(n[0]), (Edges{a, loop, loop, b, c}));
  // With c gone the list ends at b, and the next edge has to be linked after b. A stale end would
  // lose d or hang it on a dead edge.
  g.delEdge(c);  // the last of the list
  g.delEdge(a);  // the first
  edge d = g.addEdge(n[1], n[0]);
  EXPECT_EQ(g.incidentEdges(n[0]), (Edges{loop, loop, b, d}));
  EXPECT_EQ(g.incidentEdges(n[2]), (Edges{b}));
  // One delete has to take out both entries of the loop.
  g.delEdge(loop);
  g.delEdge(b);
  EXPECT_EQ(g.incidentEdges(n[0]), (Edges{d}));
  EXPECT_EQ(g.incidentEdges(n[2]), Edges{});
  EXPECT_EQ(g.deg(n[0]), 1u);
  // Deletions have emptied the list of n[2], so this add starts it afresh, and with a loop, which
  // is its first and second entry at once.
  edge e = g.addEdge(n[2], n[2]);
  EXPECT_EQ(g.incidentEdges(n[2]), (Edges{e, e}));
  // d is the last edge of n[0]. It must also leave the list at its other end, n[1], while the loop
  // on n[2] is untouched.
  g.delNode(n[0]);
  EXPECT_EQ(g.incidentEdges(n[1]), Edges{});
  EXPECT_FALSE(g.isElement(d));
  EXPECT_EQ(g.deg(n[2]), 2u);
}

// Bulk deletes leave what one by one deletes leave: lists, ids, counts, values, and a list end
// that later edges are added after.
TEST(GraphTest, BulkDeletesMatchOneByOne) {
  // Gives both graphs the same start: edges 0 to 12 among nodes 0 to 5, and bare nodes 6 to 35.
  // The values differ from one id to the next, so a value that ends up on the wrong id shows in
  // the comparison.
  auto build = [](Graph& g) {
    std::vector<node> n;
    g.addNodes(6, n);
    // Nodes without edges, so that few deletes walk lists and many scan the edges.
    std::vector<node> more;
    g.addNodes(30, more);
    auto* w = g.getProperty<IntegerProperty>("weight");
    // A hub with a self-loop and parallel links, so that deletes hit its list's start, middle
    // and end.
    const unsigned ends[][2] = {{0, 1}, {0, 0}, {2, 0}, {0, 2}, {3, 0}, {1, 2}, {0, 4},
                                {4, 5}, {0, 1}, {5, 0}, {3, 3}, {2, 4}, {0, 5}};
    for (const auto& e : ends) w->setEdgeValue(g.addEdge(n[e[0]], n[e[1]]), 10 + g.edgeIdBound());
    for (node a : n) w->setNodeValue(a, 100 + a.id);
  };
  // Holds raw ids, which may repeat or be dead by the time their turn comes. The edges are deleted
  // before the nodes.
  struct Case {
    const char* what;
    std::vector<unsigned> edges, nodes;
  };
  // Node 0 is the hub, with edges 0, 1, 2, 3, 4, 6, 8, 9 and 12. Edges 1 and 10 are the
  // self-loops. Edges 6, 7 and 11 are all that node 4 has, so a case that lists them deletes node
  // 4 when it is already bare.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"first, middle and last of the hub", {0, 4, 12}, {}},
      {"every edge of the hub", {0, 1, 2, 3, 4, 6, 8, 9, 12}, {}},
      {"self-loops and repeats", {1, 10, 1, 10}, {}},
      {"a node and edges of others", {5, 11}, {4}},
      {"the hub", {}, {0}},
      {"edges already gone with their node", {6, 7, 11}, {4, 2}},
      {"most nodes, with and without edges", {3}, {0, 1, 2, 5, 10, 20, 35, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Graph one, bulk;
    build(one);
    build(bulk);
    std::vector<edge> edges;
    std::vector<node> nodes;
    for (unsigned id : c.edges) {
      edges.push_back(edge(id));
      // The single deletes are guarded against repeated ids, whereas the bulk calls below get the
      // lists as they stand. Bulk deletion must therefore skip repeats by itself.
      if (one.isElement(edge(id))) one.delEdge(edge(id));
    }
    for (unsigned id : c.nodes) {
      nodes.push_back(node(id));
      if (one.isElement(node(id))) one.delNode(node(id));
    }
    bulk.delEdges(edges);
    bulk.delNodes(nodes);
    // Adds an edge from each living node to the last one, which gets a self-loop. Every list is
    // thus extended at its end, and an end left wrong by the deletes shows up in the incident
    // lists below.
    for (Graph* g : {&one, &bulk})
      for (node a : std::vector<node>(g->nodes())) g->addEdge(a, g->nodes().back());
    ASSERT_EQ(bulk.nodes(), one.nodes());
    ASSERT_EQ(bulk.edges(), one.edges());
    EXPECT_EQ(bulk.numberOfNodes(), one.numberOfNodes());
    EXPECT_EQ(bulk.numberOfEdges(), one.numberOfEdges());
    auto* w1 = one.getProperty<IntegerProperty>("weight");
    auto* w2 = bulk.getProperty<IntegerProperty>("weight");
    for (node a : one.nodes()) {
      EXPECT_EQ(bulk.incidentEdges(a), one.incidentEdges(a)) << "node " << a.id;
      EXPECT_EQ(bulk.deg(a), one.deg(a));
    }
    // Runs over all ids up to the bound, dead ones included, so both ways of deleting must also
    // leave the same value behind for deleted elements.
    for (unsigned id = 0; id < one.edgeIdBound(); ++id)
      EXPECT_EQ(w2->getEdgeValue(edge(id)), w1->getEdgeValue(edge(id))) << "edge " << id;
    for (unsigned id = 0; id < one.nodeIdBound(); ++id)
      EXPECT_EQ(w2->getNodeValue(node(id)), w1->getNodeValue(node(id))) << "node " << id;
  }
}

// Builds the same random edges by single adds and by one addEdges call, then compares ids, ends,
// list order and degrees. The result must not depend on the number of threads asked for.
TEST(GraphTest, BulkAddsMatchOneByOne) {
  // Edges on lists that already hold edges (one deleted), self-loops and repeated pairs; the
  // large cases take the threaded path, with hubs whose ends fall to different threads.
  struct Case {
    const char* what;
    unsigned nodes, edges, threads;
  };
  const Case cases[] = {
      {"none", 10, 0, 4},
      {"a few, one thread", 10, 40, 1},
      {"a few, threads asked", 10, 40, 8},
      {"many on few nodes", 300, 300000, 4},
      {"many on many nodes", 50000, 400000, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Graph one, bulk;
    std::vector<node> n1, n2;
    one.addNodes(c.nodes, n1);
    bulk.addNodes(c.nodes, n2);
    // Leaves edges 1 and 2 alive and id 0 as a gap, so the bulk add has to continue from the id
    // bound of 3, not from the count of 2, and append to lists that are not empty.
    for (Graph* g : {&one, &bulk}) {
      g->addEdge(node(0), node(1));
      g->addEdge(node(1), node(1));
      g->addEdge(node(2), node(0));
      g->delEdge(edge(0));
    }
    // A fixed seed gives the same pairs on each run. The unsigned multiplication below wraps
    // around, which is well defined.
    std::uint64_t state = 12345;
    std::vector<std::pair<unsigned, unsigned>> pairs;
    for (unsigned i = 0; i < c.edges; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      // The choice of b below tests for multiples of 3 first: i = 17 gives a self-loop, but i = 51
      // goes to node 0.
      const unsigned a = static_cast<unsigned>(state >> 33) % c.nodes;
      // A third of the ends go to node 0, a few edges are self-loops.
      const unsigned b = i % 3 == 0    ? 0
                         : i % 17 == 0 ? a
                                       : static_cast<unsigned>(state >> 13) % c.nodes;
      pairs.emplace_back(a, b);
    }
    for (const auto& [a, b] : pairs) one.addEdge(node(a), node(b));
    // The callable receives add and calls it once per edge. The order of these calls sets the ids,
    // so the n-th pair, counted from 0, becomes edge 3 + n.
    const edge first = bulk.addEdges(
        [&](auto add) {
          for (const auto& [a, b] : pairs) add(node(a), node(b));
        },
        c.threads);
    // Holds for the case without edges too, where the returned id is the next free one and names
    // no living edge.
    EXPECT_EQ(first.id, 3u);
    ASSERT_EQ(bulk.edgeIdBound(), one.edgeIdBound());
    EXPECT_EQ(bulk.numberOfEdges(), one.numberOfEdges());
    ASSERT_EQ(bulk.edges(), one.edges());
    // The asserts end the test at the first mismatch, where expectations could report hundreds of
    // thousands.
    for (edge e : one.edges()) {
      ASSERT_EQ(bulk.source(e), one.source(e));
      ASSERT_EQ(bulk.target(e), one.target(e));
    }
    for (node a : one.nodes()) {
      ASSERT_EQ(bulk.incidentEdges(a), one.incidentEdges(a)) << "node " << a.id;
      ASSERT_EQ(bulk.deg(a), one.deg(a));
    }
    // The lists go on as one by one adds and deletes would have them.
    for (Graph* g : {&one, &bulk}) {
      // With no bulk edges this deletes edge 2, from the setup above; otherwise it deletes the
      // last bulk edge.
      g->delEdge(edge(g->edgeIdBound() - 1));
      g->addEdge(node(0), node(2));
    }
    EXPECT_EQ(bulk.incidentEdges(node(0)), one.incidentEdges(node(0)));
    EXPECT_EQ(bulk.incidentEdges(node(2)), one.incidentEdges(node(2)));
  }
}

// setAllNodeValue also replaces the default, which nodes added later start with. Nodes are added
// both singly and in bulk, since each way has to honour it.
TEST(GraphTest, SetAllNodeValueHoldsForLaterNodes) {
  Graph g;
  IntegerProperty* shape = g.getProperty<IntegerProperty>("viewShape");
  shape->setAllNodeValue(4);
  node a = g.addNode();
  std::vector<node> bulk;
  g.addNodes(1000, bulk);
  EXPECT_EQ(shape->getNodeValue(a), 4);
  EXPECT_EQ(shape->getNodeValue(bulk.back()), 4);
  // Counting is against the current default of 4, so 1001 nodes holding 4 count as none.
  EXPECT_EQ(shape->numberOfNonDefaultValuatedNodes(), 0u);
  shape->setNodeValue(bulk[10], 7);
  EXPECT_EQ(shape->numberOfNonDefaultValuatedNodes(), 1u);
  shape->setAllNodeValue(2);  // resets every value
  EXPECT_EQ(shape->getNodeValue(bulk[10]), 2);
  EXPECT_EQ(shape->numberOfNonDefaultValuatedNodes(), 0u);
}

// The name alone identifies a property. Asking again with the same kind returns the same object,
// and asking with another kind gives null rather than a replacement, so callers must check the
// result.
TEST(GraphTest, GetPropertyCreatesOnceAndIsNullOnKindClash) {
  Graph g;
  StringProperty* s = g.getProperty<StringProperty>("volume");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getName(), "volume");
  EXPECT_EQ(g.getProperty<StringProperty>("volume"), s);
  EXPECT_EQ(g.getProperty<IntegerProperty>("volume"), nullptr);
  EXPECT_EQ(g.getProperty<StringVectorProperty>("volume"), nullptr);
  EXPECT_EQ(g.getProperty("volume"), s);
  g.getProperty<BooleanProperty>("a");
  EXPECT_EQ(g.getPropertyNames(), (std::vector<std::string>{"a", "volume"}));
  g.delLocalProperty("volume");
  EXPECT_FALSE(g.existProperty("volume"));
  // Once deleted, the name is free for another kind. This call also creates the property, which
  // makes "volume" one of the three taken out below.
  EXPECT_NE(g.getProperty<IntegerProperty>("volume"), nullptr);
  // Deleting an unknown name must do nothing.
  g.delLocalProperty("never there");

  // Taken out, the properties keep their values; the graph keeps its nodes and has none.
  const node n = g.addNode();
  g.getProperty<StringProperty>("title")->setNodeValue(n, "On graphs");
  // Ownership passes to the returned vector, so the properties now live only as long as it does.
  std::vector<std::unique_ptr<PropertyInterface>> taken = g.takeProperties();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[1]->getName(), "title");  // in the order of their names
  EXPECT_EQ(taken[1]->getNodeStringValue(n), "On graphs");
  EXPECT_TRUE(g.getPropertyNames().empty());
  EXPECT_TRUE(g.isElement(n));
}

// The counts cover living elements whose value differs from the default, so setting a value equal
// to the default adds nothing.
TEST(GraphTest, NonDefaultCountsIgnoreDeletedElements) {
  Graph g;
  std::vector<node> n;
  g.addNodes(5, n);
  edge e = g.addEdge(n[0], n[1]);
  auto* year = g.getProperty<IntegerProperty>("year");
  auto* flag = g.getProperty<BooleanProperty>("from Kevra");
  year->setNodeValue(n[1], 2014);
  year->setNodeValue(n[2], 0);  // equal to the default: not counted
  year->setEdgeValue(e, 1999);
  flag->setNodeValue(n[3], true);
  EXPECT_EQ(year->numberOfNonDefaultValuatedNodes(), 1u);
  EXPECT_EQ(year->numberOfNonDefaultValuatedEdges(), 1u);
  EXPECT_EQ(flag->numberOfNonDefaultValuatedNodes(), 1u);
  EXPECT_TRUE(flag->getNodeValue(n[3]));
  // Takes edge e along, so the edge count drops as well. The dead node then reads as the default
  // 0, not 2014.
  g.delNode(n[1]);
  EXPECT_EQ(year->numberOfNonDefaultValuatedNodes(), 0u);
  EXPECT_EQ(year->numberOfNonDefaultValuatedEdges(), 0u);
  EXPECT_EQ(year->getNodeValue(n[1]), 0);
}

TEST(GraphTest, VectorAndColorValues) {
  Graph g;
  node a = g.addNode();
  auto* teams = g.getProperty<StringVectorProperty>("Kevra teams");
  auto* idx = g.getProperty<IntegerVectorProperty>("Kevra authors");
  auto* color = g.getProperty<ColorProperty>("viewColor");
  teams->setNodeValue(a, {"TeamA", "Team \"B\""});
  idx->setNodeValue(a, {0, 2});
  color->setNodeValue(a, Color::Aquamarine);
  // Strings are quoted, with inner quotes escaped by a backslash; without that, a name holding a
  // quote could not be read back.
  EXPECT_EQ(teams->getNodeStringValue(a), "(\"TeamA\",\"Team \\\"B\\\"\")");
  EXPECT_EQ(idx->getNodeStringValue(a), "(0,2)");
  EXPECT_EQ(color->getNodeStringValue(a), "(127,255,212,255)");
  EXPECT_NE(Color::Beige, Color::Aquamarine);
  // Text forms read back to the same values.
  node b = g.addNode();
  EXPECT_TRUE(teams->setNodeStringValue(b, teams->getNodeStringValue(a)));
  EXPECT_EQ(teams->getNodeValue(b), teams->getNodeValue(a));
  // Reading allows spaces around brackets and numbers, though writing puts none.
  EXPECT_TRUE(idx->setNodeStringValue(b, " ( 0 , 2 ) "));
  EXPECT_EQ(idx->getNodeValue(b), idx->getNodeValue(a));
}

// Only the type of the argument matters: the kinds are deduced from it, and their names come out
// in list order.
template <class... Kinds>
std::vector<std::string> typeNames(PropertyKindList<Kinds...>) {
  return {Kinds::kTypeName...};
}

TEST(GraphTest, EveryKindIsFoundByItsTypeNameAndByVisiting) {
  // The names files carry (see the JSON format): they must not change by accident.
  const std::vector<std::string> names = typeNames(PropertyKinds());
  EXPECT_EQ(names, (std::vector<std::string>{"string", "int", "double", "bool", "color", "layout",
                                             "int vector", "string vector"}));
  Graph g;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    PropertyInterface* created = nullptr;
    // The callback gets a pointer used only for its type; its value is never read. The kind found
    // by name at run time thus becomes a template argument.
    ASSERT_TRUE(withPropertyKindNamed(name, [&](auto* k) {
      created = g.getProperty<std::remove_pointer_t<decltype(k)>>("p " + name);
    }));
    EXPECT_EQ(created->getTypename(), name);
    std::string visited;
    // Goes the other way, from a base pointer to the concrete kind, and must arrive at the kind
    // the property was created with.
    EXPECT_TRUE(visitPropertyKind(static_cast<const PropertyInterface*>(created),
                                  [&](const auto* kind) { visited = kind->getTypename(); }));
    EXPECT_EQ(visited, name);
  }
  EXPECT_FALSE(withPropertyKindNamed("float", [](auto*) {}));
}

TEST(GraphTest, StringValueConversionIsStrict) {
  // The stored text is what reading back must give, which may differ from the input: "+3" comes
  // back as "3". It is not compared for rejected texts.
  struct Case {
    const char* kind;
    const char* text;
    bool accepted;
    const char* stored;
  };
  // The int limits are accepted and one past the maximum is refused, not wrapped or clamped.
  // 0.30000000000000004 needs all 17 digits to stay apart from 0.3, so printing with fewer would
  // fail here.
  const Case cases[] = {
      {"int", "12", true, "12"},
      {"int", "  -7 ", true, "-7"},
      {"int", "+3", true, "3"},
      {"int", "12a", false, ""},
      {"int", "", false, ""},
      {"int", "1 2", false, ""},
      {"int", "2147483647", true, "2147483647"},
      {"int", "-2147483648", true, "-2147483648"},
      {"int", "2147483648", false, ""},
      {"int", "99999999999999999999999", false, ""},
      {"int", "0x10", false, ""},
      {"double", "1.5e3", true, "1500"},
      {"double", "0.1", true, "0.1"},
      {"double", "0.30000000000000004", true, "0.30000000000000004"},
      {"double", "nan", false, ""},
      {"double", "1e999", false, ""},
      {"bool", "true", true, "true"},
      {"bool", "yes", false, ""},
      {"color", "(1,2,3,4)", true, "(1,2,3,4)"},
      {"color", "(1,2,3,256)", false, ""},
      {"layout", "(1,2.5,0)", true, "(1,2.5,0)"},
      {"layout", "(0.1, -3e2, 1e-3)", true, "(0.1,-300,0.001)"},
      {"layout", "(1,2)", false, ""},
      {"int vector", "()", true, "()"},
      {"int vector", "(1,)", false, ""},
      {"string vector", "(\"a\\\\b\")", true, "(\"a\\\\b\")"},
      {"string vector", "(\"open)", false, ""},
      {"string", " any text ", true, " any text "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " <" + c.text + ">");
    Graph g;
    node n = g.addNode();
    PropertyInterface* p = nullptr;
    std::string kind = c.kind;
    withPropertyKindNamed(
        kind, [&](auto* k) { p = g.getProperty<std::remove_pointer_t<decltype(k)>>("p"); });
    // A kind misspelt in the table leaves p null; the assert stops before it is used.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTypename(), kind);
    EXPECT_EQ(p->setNodeStringValue(n, c.text), c.accepted);
    // A refused text must leave the node untouched. The graph is new for each case, so untouched
    // means still at the default.
    if (c.accepted)
      EXPECT_EQ(p->getNodeStringValue(n), c.stored);
    else
      EXPECT_TRUE(p->nodeValueIsDefault(n));
  }
}

}  // namespace
}  // namespace nrv
