// GraphML and GEXF read back: what the writers put in comes out, and faults name their place.
#include "norvane/io/graphreaders.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "norvane/io/escape.h"
#include "norvane/io/export.h"
#include "testutil.h"

namespace nrv {
namespace {

using testing::buildSample;
using testing::hostileText;
using testing::ScratchDir;

using Writer = void (*)(const Graph&, std::ostream&, const DrawingView&);
using Reader = void (*)(std::istream&, Graph&, const std::string&);

// The whole trip stays in memory. The empty braces give the writer its default drawing view, and
// "g" is the source name that the reader puts at the head of its messages. No exception is caught
// here, so an io_error from the reader fails the calling test.
void roundTrip(const Graph& g, Writer write, Reader read, Graph& back) {
  std::ostringstream out;
  write(g, out, {});
  std::istringstream in(out.str());
  read(in, back, "g");
}

// The id lists are compared as whole vectors, so order and gaps count as well as length. The loop
// then looks up each edge in both graphs by the same id, which only makes sense because the
// readers are expected to keep ids. A reader that swapped the ends of an edge would pass the first
// two checks and fail here.
void expectSameStructure(const Graph& g, const Graph& back) {
  EXPECT_EQ(back.nodes(), g.nodes());
  EXPECT_EQ(back.edges(), g.edges());
  for (edge e : g.edges()) {
    EXPECT_EQ(back.source(e), g.source(e));
    EXPECT_EQ(back.target(e), g.target(e));
  }
}

// Every value of `name` on both sides as text; `exact` unless the texts are the ones XML can
// carry (lists, as JSON text, keep every byte).
void expectSameValues(const Graph& g, const Graph& back, const std::string& name,
                      bool exact = false) {
  // Puts the property name on each failure below, since callers run this in a loop over names.
  SCOPED_TRACE(name);
  const PropertyInterface* p = g.getProperty(name);
  const PropertyInterface* q = back.getProperty(name);
  // ASSERT leaves only this helper, not the calling test. It has to stand before the first use of
  // q, because a property that the reader dropped would otherwise be dereferenced as null.
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->getTypename(), p->getTypename());
  // Only the expected side goes through io::xmlText; the value read back is compared as it is. A
  // byte that XML cannot carry therefore has to come back in exactly the form that io::xmlText
  // gives it.
  for (node n : g.nodes())
    EXPECT_EQ(q->getNodeStringValue(n),
              exact ? p->getNodeStringValue(n) : io::xmlText(p->getNodeStringValue(n)))
        << n.id;
  for (edge e : g.edges())
    EXPECT_EQ(q->getEdgeStringValue(e),
              exact ? p->getEdgeStringValue(e) : io::xmlText(p->getEdgeStringValue(e)))
        << e.id;
}

TEST(GraphReadersTest, GraphMLGivesBackIdsValuesColoursAndPositions) {
  Graph g;
  buildSample(g);
  Graph back;
  roundTrip(g, writeGraphML, readGraphML, back);
  expectSameStructure(g, back);
  // All of these must keep their type as well as their values, because expectSameValues compares
  // type names too. Properties that come back under another type, such as highlight, are checked
  // separately below.
  for (const char* name : {"year", "weight", "from Kevra", "viewLabel", "key", "viewShape"})
    expectSameValues(g, back, name);
  // Compound kinds travel as JSON text; the view ones as their components.
  auto* highlight = back.getProperty<StringProperty>("highlight");
  ASSERT_NE(highlight, nullptr);
  // The four colour components arrive as one JSON list inside a string property, so the spacing
  // after the commas is part of what is compared.
  EXPECT_EQ(highlight->getNodeValue(node(3)), "[127, 255, 212, 255]");
  auto* color = back.getProperty<ColorProperty>("viewColor");
  auto* layout = back.getProperty<LayoutProperty>("viewLayout");
  ASSERT_NE(color, nullptr);
  ASSERT_NE(layout, nullptr);
  const auto* original = g.getProperty<ColorProperty>("viewColor");
  for (node n : g.nodes()) {
    Color a = original->getNodeValue(n), b = color->getNodeValue(n);
    // Alpha is left out of the comparison for GraphML; only r, g and b are expected to survive.
    // The GEXF test compares whole colours instead. The components go into int vectors so that a
    // failure prints readable numbers.
    EXPECT_EQ(std::vector<int>({a.r, a.g, a.b}), std::vector<int>({b.r, b.g, b.b})) << n.id;
    EXPECT_EQ(layout->getNodeValue(n),
              g.getProperty<LayoutProperty>("viewLayout")->getNodeValue(n));
  }
  // Edge 3 has a colour of its own in the sample, so this shows that edge colours are read and not
  // just those of nodes. The GEXF test expects the same edge as 1, 2, 3 with alpha 4.
  Color c = color->getEdgeValue(edge(3));
  EXPECT_EQ(std::vector<int>({c.r, c.g, c.b}), std::vector<int>({1, 2, 3}));
}

TEST(GraphReadersTest, GexfGivesBackKindsViewsAndTheEdgeKey) {
  Graph g;
  buildSample(g);
  Graph back;
  roundTrip(g, writeGexf, readGexf, back);
  expectSameStructure(g, back);
  for (const char* name : {"year", "weight", "from Kevra", "key", "viewLabel"})
    expectSameValues(g, back, name);
  // These two are compared exactly, without io::xmlText on the expected side, so bytes that plain
  // XML text would lose must still be there.
  expectSameValues(g, back, "Kevra authors", true);
  expectSameValues(g, back, "Kevra teams", true);
  // The property has to return under its own name, key. A property called key_ would mean that a
  // substitute name had leaked into the graph.
  EXPECT_FALSE(back.existProperty("key_"));
  auto* color = back.getProperty<ColorProperty>("viewColor");
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->getNodeValue(node(1)), Color::Beige);
  // Here alpha is part of the comparison, unlike in the GraphML test: 4 has to come back as 4,
  // with no loss from being written in another scale.
  EXPECT_EQ(color->getEdgeValue(edge(3)), Color(1, 2, 3, 4));
  auto* layout = back.getProperty<LayoutProperty>("viewLayout");
  for (node n : g.nodes())
    EXPECT_EQ(layout->getNodeValue(n),
              g.getProperty<LayoutProperty>("viewLayout")->getNodeValue(n));
  // viewShape is not in the list of names compared above, so this single value stands for it: node
  // 5 has to read back as shape 0.
  EXPECT_EQ(back.getProperty<IntegerProperty>("viewShape")->getNodeValue(node(5)), 0);
}

// Either direction survives every format, with the gaps in the ids and the values on their own
// elements.
TEST(GraphReadersTest, DirectionIdsAndValuesSurviveEveryFormat) {
  // Each writer is paired with its own reader, and the name serves only the failure trace.
  const std::tuple<const char*, Writer, Reader> formats[] = {
      {"json", writeJson, readJson},  // keeps every byte
      {"graphml", writeGraphML, readGraphML},
      {"gexf", writeGexf, readGexf}};
  for (bool directed : {false, true})
    for (const auto& f : formats) {
      SCOPED_TRACE(std::string(std::get<0>(f)) + (directed ? " directed" : " undirected"));
      Graph g;
      buildSample(g);
      // Set after buildSample, so that it overrides whatever direction the sample was built with.
      // Both directions run through each format, so a reader that merely fell back on its default
      // would fail one of the two.
      g.setDirected(directed);
      // The ends of float, written in their shortest form, read back as they were.
      const float big = std::numeric_limits<float>::max();
      // These values leave no room for rounding. The largest float, about 3.4028235e38, would
      // overflow if its text were rounded up, and the smallest denormal, about 1.4e-45, would
      // become zero if it were rounded down. The negative one covers the sign.
      g.getProperty<LayoutProperty>("viewLayout")
          ->setNodeValue(node(4), Coord(big, -big, std::numeric_limits<float>::denorm_min()));
      Graph back;
      roundTrip(g, std::get<1>(f), std::get<2>(f), back);
      EXPECT_EQ(back.isDirected(), directed);
      expectSameStructure(g, back);
      // The reader's address tells the formats apart. JSON values must match byte for byte, while
      // those of the XML formats are compared after io::xmlText.
      const bool exact = std::get<2>(f) == readJson;
      expectSameValues(g, back, "year", exact);
      expectSameValues(g, back, "viewLabel", exact);
      EXPECT_EQ(back.getProperty<LayoutProperty>("viewLayout")->getNodeValue(node(4)),
                g.getProperty<LayoutProperty>("viewLayout")->getNodeValue(node(4)));
    }
}

// The marks of the graph and of each edge, and what is refused.
TEST(GraphReadersTest, DirectionMarks) {
  // Everything stays on one line, so columns can be counted by hand. The tag <graphml> takes 9
  // characters, which puts <graph> at column 10, the place the edgedefault fault names. With an
  // undirected default, the graph tag and the two nodes end at column 71 and the plain edge fills
  // 72 to 102, so a second edge starts at column 103.
  auto graphml = [](const std::string& graph, const std::string& edges) {
    return "<graphml><graph " + graph + "><node id='n0'/><node id='n1'/>" + edges +
           "</graph></graphml>";
  };
  // The same two nodes for GEXF, where ids are bare numbers and the edges sit in an element of
  // their own.
  auto gexf = [](const std::string& graph, const std::string& edges) {
    return "<gexf><graph " + graph + "><nodes><node id='0'/><node id='1'/></nodes><edges>" + edges +
           "</edges></graph></gexf>";
  };
  const std::string plain = "<edge source='n0' target='n1'/>";
  const std::string gexfPlain = "<edge source='0' target='1'/>";
  struct Case {
    Reader read;
    std::string text;
    bool directed;
    std::string error;  // empty when the file reads
  };
  // The rules these cases hold: without a mark on the graph, GraphML reads as directed and GEXF as
  // undirected. An edge's own mark outranks the graph's default, so a directed graph whose only
  // edge says otherwise becomes undirected. An edge without a mark takes the default, and with no
  // edges at all the default decides alone. Edges that disagree are refused, since a graph has one
  // direction for all of them. A mutual edge counts as undirected. In rows that expect an error
  // the directed value is not looked at.
  const Case cases[] = {
      {readGraphML, graphml("edgedefault='undirected'", plain), false, ""},
      {readGraphML, graphml("edgedefault='undirected'", ""), false, ""},
      {readGraphML, graphml("edgedefault='directed'", plain), true, ""},
      {readGraphML, graphml("", plain), true, ""},
      {readGraphML,
       graphml("edgedefault='directed'", "<edge source='n0' target='n1' directed='false'/>"), false,
       ""},
      {readGraphML,
       graphml("edgedefault='undirected'", plain + "<edge source='n1' target='n0' directed='1'/>"),
       false, "g:1:103: a directed edge among undirected ones"},
      {readGraphML, graphml("edgedefault='both'", plain), false,
       "g:1:10: \"both\" is no value of \"edgedefault\" (directed or undirected)"},
      {readGraphML, graphml("", "<edge source='n0' target='n1' directed='yes'/>"), false,
       "\"yes\" is no value of \"directed\" (true or false)"},
      {readGexf, gexf("defaultedgetype='undirected'", gexfPlain), false, ""},
      {readGexf, gexf("defaultedgetype='directed'", gexfPlain), true, ""},
      {readGexf, gexf("defaultedgetype='directed'", ""), true, ""},
      {readGexf, gexf("", gexfPlain), false, ""},
      {readGexf, gexf("defaultedgetype='directed'", "<edge source='0' target='1' type='mutual'/>"),
       false, ""},
      {readGexf,
       gexf("defaultedgetype='directed'",
            gexfPlain + "<edge source='1' target='0' type='undirected'/>"),
       true, "an undirected edge among directed ones"},
      {readGexf, gexf("defaultedgetype='sideways'", gexfPlain), false,
       "\"sideways\" is no value of \"defaultedgetype\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Graph g;
    std::istringstream in(c.text);
    try {
      c.read(in, g, "g");
      // Reached only when the reader did not throw, so a case that expects an error fails here.
      EXPECT_EQ(c.error, "");
      EXPECT_EQ(g.isDirected(), c.directed);
    } catch (const io_error& e) {
      // Needed beside the search below: an empty string is found in any text at position 0, so
      // without this line a case that should have read would pass although it threw.
      EXPECT_NE(c.error, "") << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST(GraphReadersTest, ForeignIdsAreNumberedInDocumentOrder) {
  std::istringstream graphml(
      "<graphml><key id='w' for='edge' attr.name='weight' attr.type='double'/>"
      "<graph edgedefault='undirected'><node id='b'/><node id='a'/>"
      "<edge source='a' target='b'><data key='w'>0.5</data></edge></graph></graphml>");
  Graph g;
  readGraphML(graphml, g, "g.graphml");
  EXPECT_EQ(g.numberOfNodes(), 2u);
  // The nodes are numbered as they are listed, b as 0 and a as 1. The edge runs from a to b, so
  // its source is node 1; numbering by first use in an edge or by alphabet would give 0.
  EXPECT_EQ(g.source(edge(0)), node(1));
  EXPECT_EQ(g.getProperty<DoubleProperty>("weight")->getEdgeValue(edge(0)), 0.5);

  std::istringstream gexf(
      "<gexf><graph><nodes><node id='7' label='seven'/><node id='x' label='x'/></nodes>"
      "<edges><edge id='0' source='x' target='7'/></edges></graph></gexf>");
  Graph h;
  readGexf(gexf, h, "g.gexf");
  // The id 7 is a number but x is not, and the two nodes come out as 0 and 1. A number is thus not
  // kept as an id when another id in the file cannot be one.
  EXPECT_EQ(h.nodes(), (std::vector<node>{node(0), node(1)}));
  // The GEXF label attribute lands in viewLabel, found under the new id 0 and not under 7.
  EXPECT_EQ(h.getProperty<StringProperty>("viewLabel")->getNodeValue(node(0)), "seven");
}

TEST(GraphReadersTest, FaultsNameFileLineAndColumn) {
  // Each row holds a reader, a document and a part of the message. Where a place is given, it is
  // the start of the element at fault: in the 1e300 case the key, graph and node tags fill 87
  // columns, so <data> is at 88. That value would fit the declared double, but x is read as a
  // coordinate and so has the range of float. The GEXF value lies just above the largest float,
  // about 3.4028235e38.
  const std::tuple<Reader, std::string, std::string> cases[] = {
      {readGraphML, "<graphml><graph>", "g:1:16: Start-end tags mismatch"},
      {readGraphML, "<gexf/>", "g:1:1: expected a <graphml> document"},
      {readGraphML, "<graphml/>", "no <graph> in the document"},
      {readGraphML, "<graphml><graph>\n<node/></graph></graphml>", "g:2:1: <node> needs \"id\""},
      {readGraphML, "<graphml><graph><node id='n0'/><node id='n0'/></graph></graphml>",
       "node \"n0\" is listed twice"},
      {readGraphML,
       "<graphml><graph><node id='n0'/><edge source='n0' target='n9'/></graph></graphml>",
       "edge joins \"n9\", which is no node listed"},
      {readGraphML,
       "<graphml><graph><node id='n0'><data key='d9'>1</data></node></graph></graphml>",
       "<data> for the unknown key \"d9\""},
      {readGraphML,
       "<graphml><key id='d0' for='node' attr.name='year' attr.type='int'/><graph>"
       "<node id='n0'><data key='d0'>1,5</data></node></graph></graphml>",
       "\"1,5\" is no value of type int for \"year\""},
      {readGexf,
       "<gexf><graph><nodes><node id='0'><viz:color r='300' g='0' b='0'/></node>"
       "</nodes></graph></gexf>",
       "\"300\" is no colour component"},
      {readGexf,
       "<gexf><graph><nodes><node id='0'><attvalues><attvalue for='a0' value='1'/>"
       "</attvalues></node></nodes></graph></gexf>",
       "<attvalue> for the unknown attribute \"a0\""},
      {readGexf,
       "<gexf><graph><attributes class='node'><attribute id='a0' title='t' type='listinteger'>"
       "<default>[1, x]</default></attribute></attributes></graph></gexf>",
       "bad default \"[1, x]\" of attribute \"t\""},
      // A position is a float; the GEXF reader takes the largest one there is.
      {readGraphML,
       "<graphml><key id='x' for='node' attr.name='x' attr.type='double'/><graph>"
       "<node id='n0'><data key='x'>1e300</data></node></graph></graphml>",
       "g:1:88: \"1e300\" is no number for \"x\""},
      {readGexf,
       "<gexf><graph><nodes><node id='0'><viz:position x='3.4028236e38'/></node>"
       "</nodes></graph></gexf>",
       "g:1:34: \"3.4028236e38\" is no number for \"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::get<1>(c));
    Graph g;
    std::istringstream in(std::get<1>(c));
    try {
      std::get<0>(c)(in, g, "g");
      // Without this line, a reader that accepted a broken document would pass the test silently.
      ADD_FAILURE() << "read without complaint";
    } catch (const io_error& e) {
      EXPECT_EQ(e.file(), "g");
      // Lines count from 1, so a 0 here would mean that the fault was reported without a place.
      EXPECT_GE(e.line(), 1u);
      EXPECT_NE(std::string(e.what()).find(std::get<2>(c)), std::string::npos) << e.what();
    }
  }
}

// Names, keys, ids and types come from the document: whatever a terminal would obey is shown as
// bytes in every message, and so is the name of the file.
TEST(GraphReadersTest, MessagesShowControlBytesAsBytes) {
  // The second string is split because a hex escape takes in all the hex digits that follow, and
  // \x9B would swallow the 2. Its bytes C2 9B are valid UTF-8 for the control character U+009B, so
  // checking for valid UTF-8 alone would let it through. The byte FF cannot occur in UTF-8 at all.
  const std::string esc = "\x1B]0;PWNED\x07\x1B[2J",
                    c1 = "\xC2\x9B"
                         "2J\x7F",
                    bad = "\xFF";
  // Each byte outside printable ASCII becomes 0x and two capital hex digits, and the rest stays as
  // it is. So C2 9B 2 J 7F turns into 0xC20x9B2J0x7F.
  const std::string shown = "0x1B]0;PWNED0x070x1B[2J", shownC1 = "0xC20x9B2J0x7F";
  // Left open inside the properties list; each JSON case adds its entries and the closing
  // brackets.
  const std::string json = "{\"nodes\": [0], \"edges\": [], \"properties\": [";
  // JSON does not allow raw control characters in strings, so they are written as escapes that
  // decode to the same bytes as esc. One uses small hex digits and one capitals, and both must be
  // understood.
  const std::string jsonEsc = "\\u001b]0;PWNED\\u0007\\u001B[2J";
  struct Case {
    Reader read;
    std::string text, message;
  };
  // The cases cover the places where document text enters a message: names, types, ids, keys,
  // titles and values, some with two such texts in one message. Each has to be shown as bytes on
  // its own.
  const Case cases[] = {
      {readJson,
       json + "{\"name\": \"" + jsonEsc + "\", \"type\": \"int\"}, {\"name\": \"" + jsonEsc +
           "\", \"type\": \"int\"}]}",
       "property \"" + shown + "\" is listed twice"},
      {readJson, json + "{\"name\": \"p\", \"type\": \"" + c1 + "\"}]}",
       "property \"p\" has the unknown type \"" + shownC1 + "\""},
      {readJson,
       json + "{\"name\": \"p\", \"type\": \"int\", \"nodes\": {\"" + jsonEsc + "\": 1}}]}",
       "property \"p\": \"" + shown + "\" is not a node"},
      {readJson,
       json + "{\"name\": \"" + bad + "\\u001b\", \"type\": \"int\", \"nodes\": {\"0\": 1.5}}]}",
       "property \"0xFF0x1B\": the value of 0 is not of type int"},
      {readGraphML,
       "<graphml><graph><node id='" + esc + "'/><node id='" + esc + "'/></graph></graphml>",
       "node \"" + shown + "\" is listed twice"},
      {readGraphML,
       "<graphml><graph><node id='n0'><data key='" + c1 + "'>1</data></node></graph></graphml>",
       "<data> for the unknown key \"" + shownC1 + "\""},
      {readGraphML,
       "<graphml><key id='d0' for='node' attr.name='" + esc +
           "' attr.type='int'/><graph>"
           "<node id='n0'><data key='d0'>x" +
           bad + "</data></node></graph></graphml>",
       "\"x0xFF\" is no value of type int for \"" + shown + "\""},
      {readGraphML,
       "<graphml><graph><node id='n0'/><edge source='n0' target='" + esc + "'/></graph></graphml>",
       "edge joins \"" + shown + "\", which is no node listed"},
      {readGexf,
       "<gexf><graph><nodes><node id='0'><attvalues><attvalue for='" + esc +
           "' value='1'/>"
           "</attvalues></node></nodes></graph></gexf>",
       "<attvalue> for the unknown attribute \"" + shown + "\""},
      {readGexf,
       "<gexf><graph><attributes class='node'><attribute id='a' title='" + c1 +
           "' type='integer'/>"
           "</attributes><nodes><node id='0'><attvalues><attvalue for='a' value='" +
           esc +
           "'/>"
           "</attvalues></node></nodes></graph></gexf>",
       "\"" + shown + "\" is no value of type int for \"" + shownC1 + "\""},
      {readGexf, "<gexf><graph defaultedgetype='" + esc + "'/></gexf>",
       "\"" + shown + "\" is no value of \"defaultedgetype\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Graph g;
    std::istringstream in(c.text);
    try {
      c.read(in, g, "in\x1B[1m.file");
      ADD_FAILURE() << "read without complaint";
    } catch (const io_error& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("in0x1B[1m.file:1:", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      // The whole message has to be printable ASCII, 0x20 to 0x7E, which also rules out line
      // breaks and raw UTF-8.
      for (unsigned char b : what) EXPECT_TRUE(b >= 0x20 && b < 0x7F) << what;
    }
  }
}

// The JSON reader sees its document through a window of 64 KiB: a document several times that
// size, shifted byte by byte, has tokens of every kind across its edges, ignored members too.
TEST(GraphReadersTest, JsonLargerThanTheReadWindow) {
  Graph g;
  std::vector<node> nodes;
  g.addNodes(4000, nodes);
  auto* text = g.getProperty<StringProperty>("text");
  auto* real = g.getProperty<DoubleProperty>("real");
  auto* list = g.getProperty<StringVectorProperty>("list");
  // Four kinds of text that are hard to cut in two: the hostile sample, a four-byte UTF-8
  // character, characters that JSON must escape, and the empty string.
  const std::string pieces[] = {hostileText(), "\xF0\x9F\x98\x80 emoji", "\"\\/", ""};
  for (unsigned i = 0; i < nodes.size(); ++i) {
    text->setNodeValue(nodes[i], pieces[i % 4] + std::to_string(i));
    // For i = 0 the product is minus zero, so the sign of zero has to survive as well. The others
    // need an exponent or many digits.
    real->setNodeValue(nodes[i], -1.25e-7 * i);
    // Only every third node gets a list, so the others must come back with the default.
    if (i % 3 == 0) list->setNodeValue(nodes[i], {pieces[i % 4], "x"});
  }
  // At 70000 characters this one string is longer than the 65536 bytes of the window, so at least
  // one edge falls inside it at any shift.
  text->setNodeValue(nodes[7], std::string(70000, 'w') + "\x7F");
  for (unsigned i = 1; i < nodes.size(); ++i) g.addEdge(nodes[i - 1], nodes[i]);
  std::ostringstream written;
  writeJson(g, written);
  // Starts with its own opening brace and ends with a comma, because it takes the place of the
  // document's first character. It holds each kind of JSON value, with a nested key and a
  // surrogate pair in escapes, all of which the reader must skip correctly.
  const std::string ignored =
      "{\"ignored\": [true, false, null, -0.5e+3, {\"k\\u00e9\": [\"\\ud83d\\ude00\"]}],";
  std::string doc = written.str();
  doc.replace(0, 1, ignored);
  // Guards the premise of the test: 4 << 16 is 262144 bytes, four full windows.
  ASSERT_GT(doc.size(), 4u << 16);
  for (size_t shift : {0, 1, 2, 3, 4, 5, 6, 7, 9, 13, 17, 31, 100, 1000}) {
    SCOPED_TRACE(shift);
    std::istringstream in(std::string(shift, ' ') + doc);
    Graph back;
    readJson(in, back);
    std::ostringstream again;
    writeJson(back, again);
    // Comparing the rewritten text covers ids, edges, values and defaults at once, and shows that
    // the ignored member left nothing behind. ASSERT ends the test at the first bad shift, so the
    // huge texts are not printed again for each one.
    ASSERT_EQ(again.str(), written.str());
  }
  // A fault far into the document is still placed by line and column.
  std::istringstream far("{\"nodes\": [0]," + std::string(200000, '\n') + "  \"edges\": [x");
  Graph bad;
  try {
    readJson(far, bad, "far.json");
    ADD_FAILURE() << "read without complaint";
  } catch (const io_error& e) {
    EXPECT_EQ(std::string(e.what()), "far.json:200001:13: expected '{'");
  }
}

TEST(GraphReadersTest, FilesByExtension) {
  ScratchDir dir;
  Graph g;
  buildSample(g);
  for (const char* ext : {"json", "graphml", "gexf"}) {
    SCOPED_TRACE(ext);
    const std::string path = dir / (std::string("g.") + ext);
    // Neither call is told the format; both go by the extension of the path.
    exportGraph(g, path);
    Graph back;
    readGraphFile(path, back);
    // Node ids are enough here, as the round trips above compare the contents. This shows that the
    // right reader was chosen.
    EXPECT_EQ(back.nodes(), g.nodes());
  }
  Graph none;
  EXPECT_THROW(readGraphFile(dir / "g.dot", none), io_error);
  // A file that cannot be opened ends in the same exception type as a fault in the text, so
  // callers need one handler for both.
  EXPECT_THROW(readGraphFile(dir / "missing.gexf", none), io_error);
}

}  // namespace
}  // namespace nrv
