// Guarantees of the graph store and its typed properties.
#include "norvane/graph/graph.h"

#include <gtest/gtest.h>

#include <climits>

namespace nrv {
namespace {

TEST(GraphTest, IdsAreDenseAndDeletionLeavesGaps) {
  Graph g;
  node a = g.addNode();
  // The vector already holds the first node, so the size of 4 below shows that addNodes appends to
  // it and does not replace its contents.
  std::vector<node> more{a};
  g.addNodes(3, more);
  ASSERT_EQ(more.size(), 4u);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(more[i].id, i);
  edge e1 = g.addEdge(more[1], more[2]);
  edge loop = g.addEdge(more[1], more[1]);
  edge parallel = g.addEdge(more[1], more[2]);
  g.addEdge(more[0], more[3]);
  // Both parallel edges count once each and the loop twice: 1 + 2 + 1 = 4.
  EXPECT_EQ(g.deg(more[1]), 4u);  // the self-loop counts twice

  // Deleting a node takes its incident edges with it. Edges 0, 1 and 2 all touch node 1, so edge
  // 3, between nodes 0 and 3, is what remains.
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
  // The bound follows the highest id handed out, not the number of living nodes: three nodes are
  // left, but arrays indexed by id still need four places.
  EXPECT_EQ(g.nodeIdBound(), 4u);
  EXPECT_EQ(g.addNode().id, 4u);  // ids are never reused
  EXPECT_EQ(g.nodes().back().id, 4u);
  // A default-built node and an id past the bound are both answered with false, so callers may ask
  // about handles they have not checked.
  EXPECT_FALSE(g.isElement(node()));
  EXPECT_FALSE(g.isElement(node(99)));
}

TEST(GraphTest, IncidentEdgesKeepCreationOrderThroughDeletions) {
  Graph g;
  std::vector<node> n;
  g.addNodes(3, n);
  edge a = g.addEdge(n[0], n[1]);
  edge loop = g.addEdge(n[0], n[0]);
  edge b = g.addEdge(n[2], n[0]);
  edge c = g.addEdge(n[0], n[2]);
  using Edges = std::vector<edge>;
  // A loop is listed twice in a row, once for each of its ends, which keeps the list as long as
  // the degree. Direction does not matter: b arrives at this node and is listed with the others.
  EXPECT_EQ(g.incidentEdges(n[0]), (Edges{a, loop, loop, b, c}));
  // Removing the tail and then the head changes both ends of the list. The edge added afterwards
  // must still land behind b, which fails if the end of the list was not moved back when c went.
  g.delEdge(c);  // the last of the list
  g.delEdge(a);  // the first
  edge d = g.addEdge(n[1], n[0]);
  EXPECT_EQ(g.incidentEdges(n[0]), (Edges{loop, loop, b, d}));
  EXPECT_EQ(g.incidentEdges(n[2]), (Edges{b}));
  // One deletion has to take out both entries of the loop, leaving b and d.
  g.delEdge(loop);
  g.delEdge(b);
  EXPECT_EQ(g.incidentEdges(n[0]), (Edges{d}));
  EXPECT_EQ(g.incidentEdges(n[2]), Edges{});
  EXPECT_EQ(g.deg(n[0]), 1u);
  // The list of this node has just become empty, so this checks that appending works again from
  // nothing, and with a loop that adds two entries at once.
  edge e = g.addEdge(n[2], n[2]);
  EXPECT_EQ(g.incidentEdges(n[2]), (Edges{e, e}));
  // Edge d must also leave the list of its other end, n[1], while the loop on n[2] is not touched
  // and keeps its degree of 2.
  g.delNode(n[0]);
  EXPECT_EQ(g.incidentEdges(n[1]), Edges{});
  EXPECT_FALSE(g.isElement(d));
  EXPECT_EQ(g.deg(n[2]), 2u);
}

TEST(GraphTest, SetAllNodeValueHoldsForLaterNodes) {
  Graph g;
  IntegerProperty* shape = g.getProperty<IntegerProperty>("viewShape");
  // The value is set while the graph has no nodes, so it can reach the later ones only by becoming
  // the property's default.
  shape->setAllNodeValue(4);
  node a = g.addNode();
  std::vector<node> bulk;
  g.addNodes(1000, bulk);
  EXPECT_EQ(shape->getNodeValue(a), 4);
  EXPECT_EQ(shape->getNodeValue(bulk.back()), 4);
  // Counting compares with the current default, now 4, so 1001 nodes that read 4 count as none.
  EXPECT_EQ(shape->numberOfNonDefaultValuatedNodes(), 0u);
  shape->setNodeValue(bulk[10], 7);
  EXPECT_EQ(shape->numberOfNonDefaultValuatedNodes(), 1u);
  // The new default also discards the 7 stored for one node, which is why that node reads 2 and
  // the count returns to zero.
  shape->setAllNodeValue(2);  // resets every value
  EXPECT_EQ(shape->getNodeValue(bulk[10]), 2);
  EXPECT_EQ(shape->numberOfNonDefaultValuatedNodes(), 0u);
}

TEST(GraphTest, GetPropertyCreatesOnceAndIsNullOnKindClash) {
  Graph g;
  StringProperty* s = g.getProperty<StringProperty>("volume");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getName(), "volume");
  EXPECT_EQ(g.getProperty<StringProperty>("volume"), s);
  // A name belongs to one kind at a time. Asking for it as another kind gives null and leaves the
  // existing property in place, so callers must check the result.
  EXPECT_EQ(g.getProperty<IntegerProperty>("volume"), nullptr);
  EXPECT_EQ(g.getProperty<StringVectorProperty>("volume"), nullptr);
  EXPECT_EQ(g.getProperty("volume"), s);
  g.getProperty<BooleanProperty>("a");
  // Names come back sorted and not in order of creation: "a" was made after "volume" but is listed
  // first.
  EXPECT_EQ(g.getPropertyNames(), (std::vector<std::string>{"a", "volume"}));
  // Deletion frees the name for a property of another kind, as the integer request below shows.
  g.delLocalProperty("volume");
  EXPECT_FALSE(g.existProperty("volume"));
  EXPECT_NE(g.getProperty<IntegerProperty>("volume"), nullptr);
  // Deleting a name that does not exist must simply return; the test has no further expectation
  // here.
  g.delLocalProperty("never there");
}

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
  // The edge hangs on this node and goes with it, so both counts of the year property drop to
  // zero. Reading the deleted node afterwards gives the default 0, not 2014.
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
  // Texts in a vector are quoted and their inner quotes get a backslash, so a comma or quote
  // inside a text cannot be taken for a separator when it is read back.
  EXPECT_EQ(teams->getNodeStringValue(a), "(\"TeamA\",\"Team \\\"B\\\"\")");
  EXPECT_EQ(idx->getNodeStringValue(a), "(0,2)");
  EXPECT_EQ(color->getNodeStringValue(a), "(127,255,212,255)");
  EXPECT_NE(Color::Beige, Color::Aquamarine);
  // Text forms read back to the same values.
  node b = g.addNode();
  EXPECT_TRUE(teams->setNodeStringValue(b, teams->getNodeStringValue(a)));
  EXPECT_EQ(teams->getNodeValue(b), teams->getNodeValue(a));
  // Reading accepts blanks around the parentheses and numbers, although the written form has none.
  EXPECT_TRUE(idx->setNodeStringValue(b, " ( 0 , 2 ) "));
  EXPECT_EQ(idx->getNodeValue(b), idx->getNodeValue(a));
}

// The argument exists only so that the compiler can deduce the kinds; the pack then expands to
// their names in the order of the list.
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
    // The callback receives a pointer whose type tells the kind, and here just that type is used.
    // The assertion must come before created is read, because an unknown name would leave it null.
    ASSERT_TRUE(withPropertyKindNamed(name, [&](auto* k) {
      created = g.getProperty<std::remove_pointer_t<decltype(k)>>("p " + name);
    }));
    EXPECT_EQ(created->getTypename(), name);
    std::string visited;
    // This goes the opposite way: from a pointer to the common base back to the concrete kind,
    // whose own type name must agree with the one it was created under.
    EXPECT_TRUE(visitPropertyKind(static_cast<const PropertyInterface*>(created),
                                  [&](const auto* kind) { visited = kind->getTypename(); }));
    EXPECT_EQ(visited, name);
  }
  // A name outside the list gives false; the floating-point kind is known as "double".
  EXPECT_FALSE(withPropertyKindNamed("float", [](auto*) {}));
}

TEST(GraphTest, StringValueConversionIsStrict) {
  struct Case {
    const char* kind;
    const char* text;
    bool accepted;
    // The text expected when the value is written out again; it is left empty and not compared for
    // refused input.
    const char* stored;
  };
  // The whole text must fit the kind: trailing characters, a missing component or an open quote
  // refuse it. Integers stop exactly at the 32-bit limits, so 2147483647 passes and 2147483648
  // does not. Doubles keep enough digits to tell 0.1 from 0.30000000000000004, and a color
  // component of 256 is one too many. Plain strings keep their blanks.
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
    // A new graph for each case lets them all use the name "p"; in a shared graph the second kind
    // would clash and give null.
    Graph g;
    node n = g.addNode();
    PropertyInterface* p = nullptr;
    std::string kind = c.kind;
    withPropertyKindNamed(
        kind, [&](auto* k) { p = g.getProperty<std::remove_pointer_t<decltype(k)>>("p"); });
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTypename(), kind);
    // The result reports whether the text was accepted. After a refusal the node must still hold
    // its default, so a failed parse may not leave a partial value behind.
    EXPECT_EQ(p->setNodeStringValue(n, c.text), c.accepted);
    if (c.accepted)
      EXPECT_EQ(p->getNodeStringValue(n), c.stored);
    else
      EXPECT_TRUE(p->nodeValueIsDefault(n));
  }
}

}  // namespace
}  // namespace nrv
