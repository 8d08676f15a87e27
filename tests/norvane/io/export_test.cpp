// The export formats, read back by real clients, and the JSON reader.
#include "norvane/io/export.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "norvane/graph/lookup.h"
#include "norvane/io/escape.h"
#include "norvane/io/formats.h"
#include "norvane/io/graphreaders.h"
#include "norvane/io/textures.h"
#include "testutil.h"

namespace nrv {
namespace {

using testing::buildSample;
using testing::commandWorks;
using testing::hostileText;
using testing::run;
using testing::ScratchDir;
using testing::shellQuote;

// The whole document comes back as one string, so tests can compare the output byte for byte or
// feed it straight to readJson.
std::string json(const Graph& g) {
  std::ostringstream out;
  writeJson(g, out);
  return out.str();
}

// The expected text fixes several rules at once. Properties come out sorted by name (authors,
// viewColor, year) although they are created in the opposite order. Each states its defaults for
// both sides, and a value is listed just for the elements that were given one, so "year" lists
// node 2 alone.
TEST(JsonExportTest, ExactFormat) {
  Graph g;
  std::vector<node> n;
  g.addNodes(3, n);
  // Deleting the middle node leaves a gap in the ids. The output must then list nodes 0 and 2 and
  // join those two ids with the edge, so a writer that renumbered nodes from their position would
  // fail here.
  g.delNode(n[1]);
  g.addEdge(n[0], n[2]);
  g.getProperty<IntegerProperty>("year")->setNodeValue(n[2], 2014);
  g.getProperty<ColorProperty>("viewColor")->setNodeValue(n[0], Color::Beige);
  g.getProperty<StringVectorProperty>("authors")->setNodeValue(n[0], {"A \xff", "B"});
  EXPECT_EQ(json(g),
            "{\"nodes\": [0, 2],\n"
            " \"edges\": [\n"
            "  {\"id\": 0, \"source\": 0, \"target\": 2}],\n"
            " \"properties\": [\n"
            "  {\"name\": \"authors\", \"type\": \"string vector\", \"nodeDefault\": [], "
            "\"edgeDefault\": [],\n"
            "   \"nodes\": {\"0\": [\"A \\udcff\", \"B\"]},\n"
            "   \"edges\": {}},\n"
            "  {\"name\": \"viewColor\", \"type\": \"color\", \"nodeDefault\": [255, 95, 95, 255], "
            "\"edgeDefault\": [180, 180, 180, 255],\n"
            "   \"nodes\": {\"0\": [245, 245, 220, 255]},\n"
            "   \"edges\": {}},\n"
            "  {\"name\": \"year\", \"type\": \"int\", \"nodeDefault\": 0, \"edgeDefault\": 0,\n"
            "   \"nodes\": {\"2\": 2014},\n"
            "   \"edges\": {}}]}\n");
}

// The graph is written, read into an empty graph and written again. Ids, the id bound and the
// hostile label are compared directly, and the second text must equal the first, which covers the
// remaining property values and defaults without naming them here.
TEST(JsonReadTest, RoundTripKeepsIdsPropertiesAndBytes) {
  Graph g;
  buildSample(g);
  std::string first = json(g);
  Graph back;
  std::istringstream in(first);
  readJson(in, back);
  EXPECT_EQ(back.nodes(), g.nodes());
  EXPECT_EQ(back.edges(), g.edges());
  EXPECT_EQ(back.nodeIdBound(), g.nodeIdBound());
  EXPECT_EQ(back.getProperty<StringProperty>("viewLabel")->getNodeValue(node(0)), hostileText());
  EXPECT_EQ(json(back), first);
}

TEST(JsonReadTest, NumbersUnderACommaDecimalLocale) {
  testing::CommaDecimalLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale (scripts/setup makes de_DE.UTF-8)";
  Graph g;
  node n = g.addNode();
  g.getProperty<LayoutProperty>("viewLayout")->setNodeValue(n, Coord(1.5f, 2.25f, 0));
  g.getProperty<DoubleProperty>("weight")->setNodeValue(n, 1.5);
  const std::string text = json(g);
  EXPECT_NE(text.find("[1.5, 2.25, 0]"), std::string::npos) << text;
  Graph back;
  // The extra blank after the document must be accepted. It is other text, such as the x in
  // RejectsBadDocumentsWithPlace, that makes the reader throw.
  std::istringstream in(text + " ");
  readJson(in, back);
  EXPECT_EQ(back.getProperty<DoubleProperty>("weight")->getNodeValue(n), 1.5);
  EXPECT_EQ(back.getProperty<LayoutProperty>("viewLayout")->getNodeValue(n), Coord(1.5f, 2.25f, 0));
  // The writers are called through pointers, and default arguments don't carry over to a function
  // pointer, so the third argument has to be passed as {}.
  for (auto* write : {writeGraphML, writeGexf, writeDot, writeSvg}) {
    std::ostringstream out;
    write(g, out, {});
    EXPECT_EQ(out.str().find("1,5"), std::string::npos) << out.str();
  }
}

// A number too small for a double is read as zero, while one too large is an error and doesn't
// become infinity. The flag of each case says which of the two applies.
TEST(JsonReadTest, NumbersBeyondTheRangeOfDouble) {
  // The mantissa counts as well as the exponent. 0.0000e999 is zero whatever its exponent, and
  // 0.5e400 is 5e399, still far above the largest double of about 1.8e308. In the last two cases
  // the order of magnitude of the digits pushes the sum past long long: 0.01 is 1e-2, which takes
  // the exponent to -9223372036854775809, and 10 is 1e1, which takes it to 9223372036854775808. A
  // plain signed addition would overflow there.
  const std::pair<std::string, bool> cases[] = {
      {"1e-400", true},
      {"-123.5e-330", true},
      {"0.0000e999", true},
      {"1e400", false},
      {"0.5e400", false},
      {"-1e99999999999999999999", false},
      // Exponents at the ends of long long, next to the digits' own order of magnitude.
      {"0.01e-9223372036854775807", true},
      {"10e9223372036854775807", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Graph g;
    std::istringstream in(
        "{\"nodes\": [0], \"edges\": [], \"properties\": [{\"name\": \"w\", "
        "\"type\": \"double\", \"nodeDefault\": 0, \"edgeDefault\": 0, "
        "\"nodes\": {\"0\": " +
        c.first + "}}]}");
    if (c.second) {
      readJson(in, g);
      // The negative case may come back as -0.0, which compares equal to 0.0, so one check serves
      // both signs.
      EXPECT_EQ(g.getProperty<DoubleProperty>("w")->getNodeValue(node(0)), 0.0);
    } else {
      EXPECT_THROW(readJson(in, g), io_error);
    }
  }
}

// Ids in a file may have gaps: three nodes are listed and the last has id 5, and one of the two
// edges has id 3. They must be kept as they stand, and reading a document without properties must
// not create any.
TEST(JsonReadTest, StructureOnlyDocument) {
  Graph g;
  readJsonFile(std::string(ZB_TEST_DATA_DIR) + "/norvane/valid/structure-only.json", g);
  EXPECT_EQ(g.nodes(), (std::vector<node>{node(0), node(1), node(5)}));
  EXPECT_EQ(g.numberOfEdges(), 2u);
  EXPECT_EQ(g.source(edge(3)), node(5));
  EXPECT_TRUE(g.getPropertyNames().empty());
}

// The order of members matters at the top level and not inside a property. "nodes" has to come
// before "properties", since property values are checked against the listed nodes, but "edges" may
// come before "nodes". So the ends of an edge can't be judged until both lists have been read.
TEST(JsonReadTest, PropertyMembersInAnyOrder) {
  Graph g;
  std::istringstream in(
      "{\"properties\": [{\"nodes\": {\"1\": 7}, \"edgeDefault\": 3, \"type\": \"int\", "
      "\"name\": \"year\", \"nodeDefault\": 5}, {\"name\": \"s\", \"type\": \"string\"}],"
      " \"edges\": [{\"id\": 0, \"source\": 0, \"target\": 1}], \"nodes\": [0, 1]}");
  EXPECT_THROW(readJson(in, g), io_error);  // "nodes" after "properties"
  Graph h;
  std::istringstream sorted(
      "{\"edges\": [{\"id\": 0, \"source\": 0, \"target\": 1}], \"nodes\": [0, 1], "
      "\"properties\": [{\"nodes\": {\"1\": 7}, \"edgeDefault\": 3, \"type\": \"int\", "
      "\"name\": \"year\", \"nodeDefault\": 5}, {\"name\": \"s\", \"type\": \"string\"}]}");
  // In this property the values and one default come before "type", so the reader must keep them
  // until it knows how to interpret them. Node 1 has its own value 7, node 0 falls back to the
  // node default 5, and edge 0 to the edge default 3.
  readJson(sorted, h);
  auto* year = h.getProperty<IntegerProperty>("year");
  EXPECT_EQ(year->getNodeValue(node(0)), 5);
  EXPECT_EQ(year->getNodeValue(node(1)), 7);
  EXPECT_EQ(year->getEdgeValue(edge(0)), 3);
  EXPECT_NE(h.getProperty<StringProperty>("s"), nullptr);
}

// Each case pairs a document with the full message, in the form file:line:column: reason. The
// column is part of the contract, so changing where the reader notes its position changes these
// texts.
TEST(JsonReadTest, RejectsBadDocumentsWithPlace) {
  // Columns count from 1. An error in an edge or a property points at the opening brace of its
  // object: after {"nodes": [0], "edges": [ the brace is at column 26. A bad or repeated id points
  // at the id itself, and a missing top-level member at column 1. In the nesting case the brackets
  // start at column 7, so the error at column 72 comes at the 66th of the 100. An id is refused
  // when it is far above the number of elements listed, while small gaps such as those in
  // StructureOnlyDocument are accepted.
  const std::pair<std::string, std::string> cases[] = {
      {"", "t.json:1:1: expected '{'"},
      {"{\"nodes\": [0, 1]", "t.json:1:17: expected '}'"},
      {"{\"nodes\": [0], \"edges\": []}",
       "t.json:1:1: a graph needs \"nodes\", \"edges\" and \"properties\""},
      {"{\"nodes\": [-1], \"edges\": [], \"properties\": []}",
       "t.json:1:12: expected an id (an integer from 0)"},
      {"{\"nodes\": [0, 0], \"edges\": [], \"properties\": []}",
       "t.json:1:15: node 0 is listed twice"},
      {"{\"nodes\": [0], \"edges\": [{\"id\": 0, \"source\": 0, \"target\": 4}], \"properties\": "
       "[]}",
       "t.json:1:26: edge 0 joins a node that is not listed"},
      {"{\"nodes\": [0], \"edges\": [{\"id\": 0}], \"properties\": []}",
       "t.json:1:26: an edge needs \"id\", \"source\" and \"target\""},
      {"{\"nodes\": [0], \"edges\": [], \"properties\": [{\"name\": \"p\", \"type\": \"int\", "
       "\"nodes\": {\"0\": \"x\"}}]}",
       "t.json:1:44: property \"p\": the value of 0 is not of type int"},
      {"{\"nodes\": [0], \"edges\": [], \"properties\": [{\"name\": \"p\", \"type\": \"int\", "
       "\"nodes\": {\"9\": 1}}]}",
       "t.json:1:44: property \"p\": \"9\" is not a node"},
      {"{\"nodes\": [0], \"edges\": [], \"properties\": [{\"name\": \"p\", \"type\": \"tree\"}]}",
       "t.json:1:44: property \"p\" has the unknown type \"tree\""},
      {"{\"nodes\": [], \"edges\": [], \"properties\": [{\"name\": \"\\ud800\"",
       "t.json:1:53: lone surrogate in \\u escape"},
      {"{\"properties\": [], \"nodes\": []",
       "t.json:1:29: \"nodes\" must come before \"properties\""},
      {"{\"nodes\": [], \"edges\": [], \"properties\": []} x",
       "t.json:1:46: unexpected text after the document"},
      {std::string(100, '['), "t.json:1:1: expected '{'"},
      {"{\"nodes\": [1, 4000000000], \"edges\": [], \"properties\": []}",
       "t.json:1:15: node id 4000000000 is far beyond the 2 nodes listed"},
      {"{\"nodes\": [0], \"edges\": [{\"id\": 99999999, \"source\": 0, \"target\": 0}], "
       "\"properties\": []}",
       "t.json:1:26: edge id 99999999 is far beyond the 1 edges listed"},
      {"{\"x\": " + std::string(100, '['), "t.json:1:72: document nested too deeply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Graph g;
    std::istringstream in(c.first);
    try {
      readJson(in, g, "t.json");
      // This is reached only if readJson returns normally. Without it, a bad document that was
      // accepted would pass unnoticed, because the comparison is made in the handler.
      ADD_FAILURE() << "accepted";
    } catch (const io_error& e) {
      EXPECT_EQ(std::string(e.what()), c.second);
    }
  }
}

// networkx reads our GraphML and GEXF with the same nodes, edges and values as the JSON.
TEST(XmlExportTest, NetworkxReadsTheSameGraph) {
  if (!commandWorks("python3 -c 'import networkx'")) GTEST_SKIP() << "python3-networkx missing";
  ScratchDir dir;
  Graph g;
  buildSample(g);
  for (const char* ext : {".json", ".graphml", ".gexf"})
    exportGraph(g, dir / (std::string("g") + ext));
  // The label goes to the script in a file of raw bytes, written in binary mode. The command line
  // holds just the path, so no shell quoting or argument decoding can alter the bytes to compare
  // with.
  std::ofstream(dir / "hostile.bin", std::ios::binary) << hostileText();
  auto r = run("python3 " + shellQuote(std::string(NORVANE_TEST_SCRIPT_DIR) + "/check_export.py") +
                   " " + shellQuote(dir / "g.json") + " " + shellQuote(dir / "g.graphml") + " " +
                   shellQuote(dir / "g.gexf") + " " + shellQuote(dir / "hostile.bin"),
               dir);
  // Both the status and the exact output are needed: a script that ended early with status 0 would
  // not have printed "ok".
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "ok\n");
}

// GEXF is 1.2 unless the graph needs 1.3 (integer lists), so that the networkx of Debian 12
// (2.8, which knows only the draft namespaces) reads it unaided.
TEST(XmlExportTest, GexfIsVersion12UnlessIntegerListsNeed13) {
  // The absolute path picks the system's own interpreter. A plain python3 could be another one
  // that comes first on PATH, with a different networkx.
  const std::string python = "/usr/bin/python3";
  if (!commandWorks(python + " -c 'import networkx'")) GTEST_SKIP() << "python3-networkx missing";
  ScratchDir dir;
  Graph g;
  std::vector<node> n;
  g.addNodes(3, n);
  g.setDirected(false);
  g.getProperty<StringProperty>("viewLabel")->setNodeValue(n[0], "Ann");
  g.getProperty<StringProperty>("viewLabel")->setNodeValue(n[1], "Bob");
  g.getProperty<IntegerProperty>("year")->setNodeValue(n[1], 2014);
  g.getProperty<ColorProperty>("viewColor")->setNodeValue(n[2], Color(1, 2, 3, 255));
  // One edge gets a weight and the next one gets none. In the expected output below the first
  // comes back as 2.5 and the second as 0.0. Likewise just node 1 has a year, so the other two
  // nodes show None there.
  g.getProperty<DoubleProperty>("weight")->setEdgeValue(g.addEdge(n[0], n[1]), 2.5);
  g.addEdge(n[1], n[2]);
  exportGraph(g, dir / "g.gexf");
  const std::string text = zbtest::slurp(dir / "g.gexf");
  EXPECT_NE(text.find("version=\"1.2\""), std::string::npos);
  auto r =
      run(python + " " + shellQuote(std::string(NORVANE_TEST_SCRIPT_DIR) + "/check_gexf12.py") +
              " " + shellQuote(dir / "g.gexf"),
          dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "undirected 3 2\n"
            "0 'Ann' None None\n"
            "1 'Bob' 2014 None\n"
            "2 '' None None\n"
            "0 1 2.5 None\n"
            "1 2 0.0 None\n");
  // The same graph needs the newer version as soon as one node holds a list of integers. This is
  // the counterpart of the version 1.2 check above, so a writer that used one fixed version would
  // fail one of the two.
  g.getProperty<IntegerVectorProperty>("authors")->setNodeValue(n[0], {1, 2});
  std::ostringstream with13;
  writeGexf(g, with13);
  EXPECT_NE(with13.str().find("xmlns=\"http://gexf.net/1.3\""), std::string::npos);
}

// Node properties are declared for nodes and edge properties for edges; a text key states its
// empty default.
TEST(XmlExportTest, GraphmlKeysBelongToTheirSide) {
  Graph g;
  std::vector<node> n;
  g.addNodes(2, n);
  const edge e = g.addEdge(n[0], n[1]);
  g.getProperty<IntegerProperty>("papers")->setNodeValue(n[0], 3);
  g.getProperty<DoubleProperty>("weight")->setEdgeValue(e, 1.5);
  g.getProperty<StringProperty>("name")->setNodeValue(n[1], "Bob");
  // Setting all nodes changes the default and gives no node a value of its own. The property must
  // still be declared for nodes, and node 1 must read back 2000. The edge value on the next line
  // makes "year" need a second key, this time for edges.
  g.getProperty<IntegerProperty>("year")->setAllNodeValue(2000);
  g.getProperty<IntegerProperty>("year")->setEdgeValue(e, 2001);
  // Asking for a property creates it. It has no value on either side, yet it must not vanish from
  // the file: it is declared once, for nodes, as "unused node" in the expected set.
  g.getProperty<StringProperty>("unused");
  std::ostringstream out;
  writeGraphML(g, out);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(out.str().c_str()));
  std::set<std::string> keys;
  for (auto k : doc.select_nodes("//key")) {
    pugi::xml_node key = k.node();
    const std::string name = key.attribute("attr.name").value();
    // The side is part of the entry because one name can have two keys. "year" appears as "year
    // node" and "year edge", and the set comparison also catches a key declared for the wrong
    // side, such as "weight node".
    keys.insert(name + " " + key.attribute("for").value());
    if (std::string(key.attribute("attr.type").value()) == "string") {
      EXPECT_TRUE(key.child("default")) << name;
    }
  }
  EXPECT_EQ(keys, (std::set<std::string>{"papers node", "weight edge", "name node", "year node",
                                         "year edge", "unused node"}));
  Graph back;
  std::istringstream in(out.str());
  readGraphML(in, back);
  // findProperty returns null when the property isn't there, so this has to stop the test before
  // the result is used. Node 0 was given no name and must read back as an empty text.
  ASSERT_NE(findProperty<StringProperty>(back, "name"), nullptr);
  EXPECT_EQ(findProperty<StringProperty>(back, "name")->getNodeValue(n[0]), "");
  EXPECT_EQ(findProperty<IntegerProperty>(back, "year")->getNodeValue(n[1]), 2000);
  EXPECT_EQ(findProperty<DoubleProperty>(back, "weight")->getEdgeValue(e), 1.5);
}

// A carriage return in a text is written as a reference, since XML readers turn a raw one into a
// line feed.
TEST(XmlExportTest, CarriageReturnsSurviveInEveryXmlOutput) {
  for (const std::string text : {"cr\rline", "crlf\r\nline", "\r", "end\r"}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    Graph g;
    std::vector<node> n;
    g.addNodes(1, n);
    g.getProperty<StringProperty>("viewLabel")->setNodeValue(n[0], text);
    g.getProperty<LayoutProperty>("viewLayout")->setNodeValue(n[0], Coord(0, 0, 0));
    // Each writer is paired with the reader of its own format. Both are called through pointers,
    // which know no default arguments, so the view and the input name are spelled out.
    for (auto pair :
         {std::make_pair(&writeGraphML, &readGraphML), std::make_pair(&writeGexf, &readGexf)}) {
      std::ostringstream out;
      pair.first(g, out, {});
      Graph back;
      std::istringstream in(out.str());
      pair.second(in, back, "<input>");
      EXPECT_EQ(findProperty<StringProperty>(back, "viewLabel")->getNodeValue(n[0]), text);
    }
    std::ostringstream svg;
    writeSvg(g, svg);
    // No raw carriage return may be left anywhere in the file. Parsing the file must then give the
    // original text back from the reference in the tooltip, which shows that the character was
    // encoded and not just dropped.
    EXPECT_EQ(svg.str().find('\r'), std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(svg.str().c_str()));
    EXPECT_EQ(std::string(doc.select_node("//circle/title").node().child_value()), text);
  }
}

// Every byte, in a property's name and in its values on both sides, reads back as the XML
// cleaning leaves it; markup and the characters that attributes and text escape differently
// among them. The texts are many elements apart, so that they fall into different chunks.
TEST(XmlExportTest, GraphmlCarriesEveryByteOfNamesAndValues) {
  // The list mixes markup, the sequence ]]> that XML forbids in plain text, whitespace that
  // attributes would normalise, and malformed UTF-8: an overlong form and a character cut short.
  // With the text of all bytes and the 31 single control characters added below there are 9 + 1 +
  // 31 = 41 texts.
  std::vector<std::string> texts = {"",         "a&b<c>d\"e'f",     "]]>",
                                    "\t\n\r",   "\xEF\xBF\xBE",     "\xC0\x80",
                                    "\xE2\x82", "\xF0\x9F\x98\x80", "x\x7Fy"};
  std::string all;
  // The loop starts at 1, so the text has 255 bytes and no NUL.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  texts.push_back(all);
  for (int c = 1; c < 32; ++c) texts.push_back(std::string(1, static_cast<char>(c)));
  const size_t kApart = 5000;  // more than a chunk of elements
  Graph g;
  std::vector<node> n;
  // With 41 texts spaced 5000 apart this makes 205000 nodes. Text k uses the nodes from 5000k on:
  // its edge joins 5000k and 5000k + 1, and its node value sits at 5000k + 7.
  g.addNodes(kApart * texts.size(), n);
  std::vector<edge> e;
  for (size_t k = 0; k < texts.size(); ++k)
    e.push_back(g.addEdge(n[k * kApart], n[k * kApart + 1]));
  for (size_t k = 0; k < texts.size(); ++k) {
    // The number in the name keeps the 41 properties distinct even where the cleaning makes two
    // texts alike. Without it, two properties could end up with the same name in the file and be
    // mixed up on reading.
    auto* p = g.getProperty<StringProperty>("p" + std::to_string(k) + texts[k]);
    // The "!" makes the node value non-empty even for the empty text, so that the node is written
    // and can be found below. It also makes the value differ from the one on the edge.
    p->setNodeValue(n[k * kApart + 7], texts[k] + "!");
    p->setEdgeValue(e[k], texts[k]);
  }
  std::ostringstream out;
  writeGraphML(g, out);
  // Elements in id order, whichever chunk formatted them.
  size_t last = 0;
  for (size_t k = 0; k < texts.size(); ++k) {
    // Text 0 is expected in node n7, text 1 in n5007, and so on. Each must be found further into
    // the output than the one before, so chunks joined in the order they finished would fail.
    const size_t at = out.str().find("<node id=\"n" + std::to_string(k * kApart + 7) + "\">");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, last);
    last = at;
  }
  Graph back;
  std::istringstream in(out.str());
  readGraphML(in, back);
  for (size_t k = 0; k < texts.size(); ++k) {
    SCOPED_TRACE(::testing::PrintToString(texts[k]));
    const auto* p =
        findProperty<StringProperty>(back, io::xmlText("p" + std::to_string(k) + texts[k]));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getNodeValue(n[k * kApart + 7]), io::xmlText(texts[k] + "!"));
    // The next node was given no value and must stay empty, which shows that the value landed on
    // its own node and didn't become the default.
    EXPECT_EQ(p->getNodeValue(n[k * kApart + 8]), "");
    EXPECT_EQ(p->getEdgeValue(e[k]), io::xmlText(texts[k]));
  }
}

// A parser is the judge here. A document that loads shows that the label didn't break the markup,
// and the query for b elements shows that it didn't add any either.
TEST(XmlExportTest, HostileTextsStayText) {
  Graph g;
  buildSample(g);
  for (auto writer : {&writeGraphML, &writeGexf, &writeSvg}) {
    std::ostringstream out;
    writer(g, out, {});
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_string(out.str().c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    // The hostile label is one text, with no <b> element made out of it.
    EXPECT_FALSE(doc.select_node("//b"));
  }
}

TEST(DotExportTest, GraphvizAcceptsIt) {
  if (!commandWorks("dot -V")) GTEST_SKIP() << "graphviz missing";
  ScratchDir dir;
  Graph g;
  buildSample(g);
  exportGraph(g, dir / "g.dot");
  auto r = run("dot -Tplain " + shellQuote(dir / "g.dot"), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // Graphviz can print a warning and still exit with 0, so its error stream has to be empty as
  // well.
  EXPECT_EQ(r.err, "");
  // Five nodes, five edges, and the hostile label kept apart from the rest.
  EXPECT_NE(r.out.find("node 5 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Ann Author"), std::string::npos);
  // The plain format has one line for the graph, one for each node and edge, and a final "stop": 1
  // + 5 + 5 + 1 = 12. A label that broke out of its quotes would add nodes or lines and change the
  // count.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 5 + 5 + 1) << r.out;
}

// networkx keys Pajek nodes by label and splits lines as a shell does: every node must come back
// as a node of its own, whatever its label.
TEST(PajekExportTest, NetworkxReadsEveryNodeApart) {
  if (!commandWorks("python3 -c 'import networkx'")) GTEST_SKIP() << "python3-networkx missing";
  // Each pair is a label and the name networkx must report. A repeated label gets the first free
  // number from 2 on, and labels that occur as they stand count as taken even if they come later.
  // The second Ann finds "Ann (2)" taken by the third node and becomes "Ann (3)"; the fourth node
  // finds 2 and 3 taken and becomes "Ann (4)". Backslashes become slashes and double quotes become
  // single ones, because shell-like splitting would treat both as syntax.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Ann", "Ann"},
      {"Ann", "Ann (3)"},  // "Ann (2)" is the next node's own
      {"Ann (2)", "Ann (2)"},
      {"Ann", "Ann (4)"},
      {"ends in a backslash\\", "ends in a backslash/"},
      {"two \\\\ in the middle", "two // in the middle"},
      {"say \"hi\"", "say 'hi'"},
      {"", ""},
      {"", " (2)"},
  };
  Graph g;
  std::vector<node> n;
  g.addNodes(static_cast<unsigned>(cases.size()), n);
  for (size_t k = 0; k < cases.size(); ++k) {
    g.getProperty<StringProperty>("viewLabel")->setNodeValue(n[k], cases[k].first);
    // The edges form a chain through all the nodes, so any two nodes merged under one name would
    // also be joined wrongly.
    if (k > 0) g.addEdge(n[k - 1], n[k]);
  }
  ScratchDir dir;
  exportGraph(g, dir / "g.net");
  auto r =
      run("python3 -c 'import networkx as nx, sys; g = nx.read_pajek(sys.argv[1]); "
          "print(\"\\n\".join(g.nodes))' " +
              shellQuote(dir / "g.net"),
          dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string want;
  for (const auto& c : cases) want += c.second + "\n";
  // Comparing the whole output checks the number and the order of the nodes too. An empty label
  // shows up as an empty line.
  EXPECT_EQ(r.out, want);
}

// Graphviz reads every label back: long ones cut below its limit with an ellipsis, tabs kept,
// line breaks of any kind as \n.
TEST(DotExportTest, GraphvizReadsHostileLabels) {
  if (!commandWorks("gvpr -V")) GTEST_SKIP() << "graphviz missing";
  const std::string ellipsis = "\xE2\x80\xA6";
  std::string accents;
  for (int k = 0; k < 10000; ++k) accents += "\xC3\xA9";
  // The limit is 16000 bytes and the ellipsis takes 3 of them, so 15997 bytes of plain text
  // remain. The accents take two bytes each and the cut must not split one, so it falls at 15996.
  // The 10000 backslashes are escaped to 20000 bytes and are also cut at 15996, which is 7998
  // whole pairs; an odd number would leave a half escape before the ellipsis. A label of exactly
  // 16000 bytes isn't cut.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tab\there", "tab\there"},
      {"cr\rline", "cr\\nline"},
      {"crlf\r\nline", "crlf\\nline"},
      {std::string(20000, 'a'), std::string(15997, 'a') + ellipsis},
      {accents, accents.substr(0, 15996) + ellipsis},
      {std::string(10000, '\\'), std::string(15996, '\\') + ellipsis},
      {std::string(16000, 'b'), std::string(16000, 'b')},
  };
  Graph g;
  std::vector<node> n;
  g.addNodes(static_cast<unsigned>(cases.size()), n);
  for (size_t k = 0; k < cases.size(); ++k)
    g.getProperty<StringProperty>("viewLabel")->setNodeValue(n[k], cases[k].first);
  ScratchDir dir;
  exportGraph(g, dir / "g.dot");
  // gvpr prints a label as the file holds it, escapes and all.
  auto r = run("gvpr 'N { printf(\"%s\\n\", $.label); }' " + shellQuote(dir / "g.dot"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // One line per case works because line breaks inside labels are printed as the two characters
  // \n. A raw line break in the file would shift the lines that follow and make their comparisons
  // fail.
  std::istringstream lines(r.out);
  for (const auto& c : cases) {
    std::string line;
    std::getline(lines, line);
    // Comparing inside EXPECT_TRUE with a short message of its own keeps texts of 16000 bytes out
    // of the report.
    EXPECT_TRUE(line == c.second) << c.first.substr(0, 20) << ": " << line.substr(0, 20) << " ("
                                  << line.size() << " bytes)";
  }
}

TEST(ExportTest, UnknownExtensionAndUnwritablePath) {
  Graph g;
  EXPECT_FALSE(isExportPath("a.txt"));
  // A name without a dot has no extension, even if it spells a format. In the next check the dot
  // in the folder's name is ignored and the case of the extension doesn't matter.
  EXPECT_FALSE(isExportPath("json"));
  EXPECT_TRUE(isExportPath("dir.x/A.GraphML"));
  // The error names the file apart from the reason, and the reason keeps the system's words.
  const std::pair<std::string, std::string> cases[] = {
      {"a.txt", "unknown output format \"txt\""},
      {"/nonexistent/dir/g.json", "cannot be opened for writing: No such file or directory"},
      {"/sys/g.json", "cannot be opened for writing: Permission denied"},
  };
  for (const auto& c : cases) {
    try {
      exportGraph(g, c.first);
      ADD_FAILURE() << c.first;
    } catch (const io_error& e) {
      EXPECT_EQ(e.file(), c.first);
      EXPECT_EQ(e.line(), 0u);
      EXPECT_EQ(e.reason(), c.second);
      EXPECT_EQ(std::string(e.what()), c.first + ": " + c.second);
    }
  }
}

// A reader's error carries its place as numbers; a writer's, which knows no file, gets the
// file's name from exportGraph.
TEST(ExportTest, ErrorsCarryFileLineAndColumn) {
  // The x is at column 12 of the second line: two blanks, seven characters of "edges" with its
  // quotes, the colon and a blank come before it. The line break in the text checks that the
  // column starts again on each line.
  std::istringstream in("{\"nodes\": [0],\n  \"edges\": x}");
  Graph g;
  try {
    readJson(in, g, "g.json");
    ADD_FAILURE();
  } catch (const io_error& e) {
    EXPECT_EQ(e.file(), "g.json");
    EXPECT_EQ(e.line(), 2u);
    EXPECT_EQ(e.column(), 12u);
    EXPECT_EQ(std::string(e.what()), "g.json:2:12: " + e.reason());
  }
  // Without a file, what() is the bare reason, with no colon or empty name in front of it.
  const io_error bare("picture too large");
  EXPECT_EQ(bare.file(), "");
  EXPECT_EQ(std::string(bare.what()), "picture too large");
}

// Every row of the format table is what the checks and the dispatch do: a written format goes
// to a stream and to a file of its extension, a read one comes back with the same graph.
TEST(ExportTest, TheFormatTableDrivesChecksAndDispatch) {
  ScratchDir dir;
  Graph g;
  buildSample(g);
  // A null write or read pointer marks a direction that the format lacks. The path and stream
  // checks must agree with these pointers for each row, so a new row in the table is tested
  // without any change here.
  for (const FileFormat& f : fileFormats()) {
    SCOPED_TRACE(f.extension);
    const std::string ext = f.extension;
    EXPECT_EQ(isExportPath("g." + ext), f.write != nullptr);
    EXPECT_EQ(isStreamFormat(ext), f.write != nullptr && f.streams);
    EXPECT_EQ(isReadPath("g." + ext), f.read != nullptr);
    if (f.write == nullptr) continue;
    // The same graph is written through the row's own function and through writeGraph by
    // extension. Equal texts show that the dispatch picked this row's writer, and the check for a
    // non-empty text keeps two empty results from passing.
    std::ostringstream direct, dispatched;
    f.write(g, direct, {});
    writeGraph(g, ext, dispatched);
    EXPECT_EQ(dispatched.str(), direct.str());
    EXPECT_FALSE(direct.str().empty());
    exportGraph(g, dir / ("g." + ext));
    if (f.read == nullptr) continue;
    Graph back;
    readGraphFile(dir / ("g." + ext), back);
    // Just the numbers of nodes and edges are compared here; values and ids have their own tests
    // above.
    EXPECT_EQ(back.numberOfNodes(), g.numberOfNodes());
    EXPECT_EQ(back.numberOfEdges(), g.numberOfEdges());
  }
  // The extensions are listed in the order of the table, so reordering its rows changes this text.
  EXPECT_EQ(formatList(FormatUse::Read), ".json, .graphml, .gexf");
  EXPECT_THROW(writeGraph(g, "txt", std::cout), io_error);
  EXPECT_FALSE(isStreamFormat("vosviewer"));
}

// The mask drops the alpha byte and compares the colour alone. A fully transparent black pixel
// therefore counts as not white.
int countNonWhite(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++count;
  return count;
}

TEST(PictureTest, SvgEmbedsTexturesOnceAndDrawsEveryNode) {
  Graph g;
  buildSample(g);
  g.getProperty<StringProperty>("viewTexture")->setNodeValue(node(5), ":/test/texture.png");
  g.getProperty<StringProperty>("viewTexture")->setNodeValue(node(3), "/nonexistent.png");
  std::ostringstream out;
  writeSvg(g, out);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(out.str().c_str()));
  // There is one embedded image and two uses that refer to it, so a texture shared by nodes is
  // stored once. The path that doesn't exist, set on node 3, must add neither.
  EXPECT_EQ(doc.select_nodes("//symbol/image").size(), 1u);
  EXPECT_EQ(doc.select_nodes("//use").size(), 2u);
  // The legend (what the discs' sizes count) is drawn apart from the nodes.
  const char* drawn = "[not(ancestor::g[@class='legend'])]";
  EXPECT_EQ(doc.select_nodes(("//circle" + std::string(drawn)).c_str()).size() +
                doc.select_nodes(("//rect" + std::string(drawn)).c_str()).size(),
            5u + 1 + 1);
  EXPECT_EQ(doc.select_nodes("//line").size(), 4u);
  // Two labels are empty; the others are tooltips, and written where they do not overlap.
  EXPECT_EQ(doc.select_nodes("//circle/title").size() + doc.select_nodes("//rect/title").size(),
            3u);
  EXPECT_LE(doc.select_nodes("//g[@class='labels']/text").size(), 3u);
  std::string href = doc.select_node("//symbol/image").node().attribute("xlink:href").value();
  // The picture is held in the SVG as a base64 data URI, so the file can be moved without it.
  EXPECT_EQ(href.rfind("data:image/png;base64,", 0), 0u);
}

// A graph file's "viewTexture" reaches the host's resources only, or the files of the folder the
// user named; devices, FIFOs, links out of the folder and oversized files are left out at once.
TEST(PictureTest, TexturesComeOnlyFromAllowedPlaces) {
  ScratchDir dir;
  namespace fs = std::filesystem;
  // The resource is read before any folder is named, and its bytes then serve as the content of
  // the files below. Since these hold a valid picture, a refusal of the link or of outside.png
  // comes from the place and not from the content.
  const std::string picture = readTexture(":/test/texture.png");
  ASSERT_FALSE(picture.empty());
  fs::create_directories(dir / "allowed/sub");
  std::ofstream(dir / "allowed/pic.png", std::ios::binary) << picture;
  std::ofstream(dir / "outside.png", std::ios::binary) << picture;
  fs::create_symlink(dir / "outside.png", dir / "allowed/link.png");
  ASSERT_EQ(::mkfifo((dir / "allowed/fifo").c_str(), 0600), 0);
  {
    // The picture's bytes come first, then one byte is written at offset kMaxTextureBytes, which
    // makes the file one byte larger than the limit. Seeking over the gap avoids writing all that
    // data, and the valid start leaves the size as the reason for refusal.
    std::ofstream big(dir / "allowed/big.png", std::ios::binary);
    big << picture;
    big.seekp(static_cast<std::streamoff>(kMaxTextureBytes));
    big << 'x';
  }
  struct Case {
    std::string path;
    bool withoutFolder, withFolder;
  };
  // Relative paths start at the allowed folder. "sub/../pic.png" stays inside it and is accepted,
  // while "../outside.png" leaves it. "link.png" lies inside but leads out, so the place must be
  // judged after links are resolved. A FIFO without a writer would block a plain open for reading,
  // and the devices never end, so the test would hang if one of them were read.
  const Case cases[] = {
      {":/test/texture.png", true, true},
      {dir / "allowed/pic.png", false, true},
      {"pic.png", false, true},
      {"sub/../pic.png", false, true},
      {dir / "outside.png", false, false},
      {"../outside.png", false, false},
      {"link.png", false, false},
      {"fifo", false, false},
      {"/dev/zero", false, false},
      {"/dev/urandom", false, false},
      {"big.png", false, false},
      {"sub", false, false},
      {"", false, false},
      {dir / "allowed", false, false},
  };
  for (bool folder : {false, true}) {
    // An empty path takes the permission away. The folder is kept outside the graph and applies to
    // each later read, so both rounds set it explicitly.
    allowTextureFolder(folder ? dir / "allowed" : "");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path + (folder ? " with the folder" : ""));
      EXPECT_EQ(!readTexture(c.path).empty(), folder ? c.withFolder : c.withoutFolder);
    }
  }
  // The SVG embeds what is allowed, and nothing else.
  Graph g;
  buildSample(g);
  g.getProperty<StringProperty>("viewTexture")->setNodeValue(node(4), "pic.png");
  g.getProperty<StringProperty>("viewTexture")->setNodeValue(node(5), "fifo");
  std::ostringstream out;
  writeSvg(g, out);
  // The first and the last occurrence are the same, so there is at most one symbol, and the next
  // check rules out none. The FIFO on node 5 adds nothing, and writing the SVG doesn't wait for
  // it.
  EXPECT_EQ(out.str().find("<symbol"), out.str().rfind("<symbol"));
  EXPECT_NE(out.str().find("<symbol"), std::string::npos);
  // The permission outlives this test's graph and folder, so it is withdrawn before the end. The
  // same graph then gives an SVG without any symbol, which shows that the setting is consulted on
  // each write.
  allowTextureFolder("");
  std::ostringstream none;
  writeSvg(g, none);
  EXPECT_EQ(none.str().find("<symbol"), std::string::npos);
  EXPECT_THROW(allowTextureFolder(dir / "allowed/pic.png"), std::runtime_error);
}

// Nodes sized by papers; labels of the larger nodes win where two would overlap; the SVG scales
// to its window and names every node in a tooltip.
TEST(PictureTest, SizesLabelsAndTooltips) {
  Graph g;
  std::vector<node> n;
  g.addNodes(4, n);
  auto* layout = g.getProperty<LayoutProperty>("viewLayout");
  layout->setNodeValue(n[0], Coord(0, 0, 0));
  layout->setNodeValue(n[1], Coord(0.5f, 0.1f, 0));  // on top of node 0
  layout->setNodeValue(n[2], Coord(40, 0, 0));
  layout->setNodeValue(n[3], Coord(80, 0, 0));
  g.addEdge(n[0], n[1]);
  const std::string longName(10000, 'W');
  const std::string names[] = {"Small Author", "Large Author", "Far Author", longName};
  for (int k = 0; k < 4; ++k)
    g.getProperty<StringProperty>("viewLabel")->setNodeValue(n[k], names[k]);
  DrawingView view;
  // The sizes follow the order of the nodes, so the 30 belongs to node 1, "Large Author". It lies
  // almost on top of node 0, and just one of the two labels can be placed.
  view.sizes = {1, 30, 1, 1};
  std::ostringstream out;
  writeSvg(g, out, view);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(out.str().c_str()));
  pugi::xml_node svg = doc.child("svg");
  EXPECT_FALSE(svg.attribute("width"));
  EXPECT_FALSE(svg.attribute("height"));
  EXPECT_TRUE(svg.attribute("viewBox"));
  std::map<std::string, double> radius;
  for (auto c : doc.select_nodes("//circle"))
    radius[c.node().child_value("title")] = c.node().attribute("r").as_double();
  // The map is keyed by tooltip, and a circle without one would appear under an empty name. Four
  // entries therefore mean one distinct tooltip per node and no untitled circle.
  ASSERT_EQ(radius.size(), 4u);
  EXPECT_GT(radius["Large Author"], 2 * radius["Small Author"]);
  EXPECT_EQ(radius["Small Author"], radius["Far Author"]);
  std::set<std::string> texts;
  for (auto t : doc.select_nodes("//text")) texts.insert(t.node().child_value());
  EXPECT_EQ(texts.count("Large Author"), 1u);
  EXPECT_EQ(texts.count("Small Author"), 0u);
  EXPECT_EQ(texts.count("Far Author"), 1u);
  // A very long name is cut in the picture, whole in its tooltip.
  EXPECT_EQ(texts.count(std::string(39, 'W') + "\xE2\x80\xA6"), 1u);
  EXPECT_EQ(radius.count(longName), 1u);
}

// An edge's width follows its weight whether the weights are doubles or integers.
TEST(PictureTest, IntegerAndDoubleWeightsWidenEdgesAlike) {
  // The same path of three nodes is built in both modes, and just the type of the "weight"
  // property differs. The layout is fixed, so it can't cause a difference between the two
  // pictures.
  auto widths = [](bool integer) {
    Graph g;
    std::vector<node> n;
    g.addNodes(3, n);
    auto* layout = g.getProperty<LayoutProperty>("viewLayout");
    for (int k = 0; k < 3; ++k) layout->setNodeValue(n[k], Coord(10.0f * k, 0, 0));
    edge light = g.addEdge(n[0], n[1]), heavy = g.addEdge(n[1], n[2]);
    if (integer) {
      g.getProperty<IntegerProperty>("weight")->setEdgeValue(light, 1);
      g.getProperty<IntegerProperty>("weight")->setEdgeValue(heavy, 5);
    } else {
      g.getProperty<DoubleProperty>("weight")->setEdgeValue(light, 1);
      g.getProperty<DoubleProperty>("weight")->setEdgeValue(heavy, 5);
    }
    std::ostringstream out;
    writeSvg(g, out);
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(out.str().c_str()));
    std::vector<std::string> w;
    for (auto line : doc.select_nodes("//line"))
      w.push_back(line.node().attribute("stroke-width").value());
    return w;
  };
  const std::vector<std::string> real = widths(false);
  ASSERT_EQ(real.size(), 2u);
  // The two widths must differ first. A writer that ignored weights would draw both edges alike in
  // both modes and still pass the comparison below.
  EXPECT_NE(real[0], real[1]);
  EXPECT_EQ(widths(true), real);
}

TEST(PictureTest, GraphWithoutLayoutIsLaidOutForThePictureOnly) {
  Graph g;
  std::vector<node> n;
  g.addNodes(4, n);
  g.addEdge(n[0], n[1]);
  g.addEdge(n[2], n[3]);
  std::ostringstream out;
  writeSvg(g, out);
  // The writer takes a graph without positions and must not leave a layout property or any other
  // behind in it.
  EXPECT_TRUE(g.getPropertyNames().empty());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(out.str().c_str()));
  std::set<std::string> places;
  for (auto c : doc.select_nodes("//g/circle"))
    places.insert(std::string(c.node().attribute("cx").value()) + "," +
                  c.node().attribute("cy").value());
  // Four distinct centres show that a layout was computed. Nodes left at a default position would
  // all share one.
  EXPECT_EQ(places.size(), 4u);
}

// Characters of UTF-8 text.
size_t characters(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a character, so the sum counts the others. The two bytes
  // C3 A9 count as one character, where size() would give two.
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// A picture for a slide: 1920 wide, a legend of the first grouping the nodes' own colours show
// (largest first, at most twelve rows, the nodes without a group last) with what the sizes count,
// and labels whose boxes, estimated as the writer estimates them, neither overlap nor leave the
// drawing.
TEST(PictureTest, SlideWithLegendAndLabelsApart) {
  Graph g;
  std::vector<node> n;
  const unsigned count = 300;
  g.addNodes(count, n);
  auto* layout = g.getProperty<LayoutProperty>("viewLayout");
  auto* color = g.getProperty<ColorProperty>("viewColor");
  DrawingView view;
  // This grouping comes first but puts all 300 nodes into one group, while their colours differ.
  // The legend must pass over it and take the second, whose groups match the colours, and show its
  // name as the heading "Community".
  DrawingView::Grouping team{"team", std::vector<int>(count, 0), {"Team"}, "", true};
  DrawingView::Grouping community{"community", std::vector<int>(count, -1), {}, "No community"};
  community.byCount = true;
  for (int k = 0; k < 14; ++k) community.names.push_back("Group " + std::to_string(k));
  view.sizes.assign(count, 1);
  view.sizeLegend = "papers";
  for (unsigned k = 0; k < count; ++k) {
    // A spiral, so that labels crowd one another near its middle.
    const double a = 0.35 * k, r = 2 + 0.6 * k;
    layout->setNodeValue(
        n[k], Coord(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0));
    // The first 280 nodes give each of the 14 groups 20 members. Nodes 280 to 294 add 15 to group
    // 13, which makes 35, and the last five have no group, marked by -1.
    const int group = k < 280 ? static_cast<int>(k % 14) : k < 295 ? 13 : -1;
    community.groups[k] = group;
    color->setNodeValue(n[k], group < 0 ? Color(200, 200, 200) : Color(10 * group, 100, 200));
    view.labels.push_back("Author \xC3\xA9 number " + std::to_string(k));
    // The sizes run from 1 to 30, which is the range the legend states. Node 29 gets 1 + 29 = 30,
    // the largest size, so its label is among the first to be placed.
    view.sizes[k] = 1 + k % 30;
    if (k > 0) g.addEdge(n[k - 1], n[k]);
  }
  // Node 7 is in group 7, as 7 % 14 is 7, so that group drops from 20 to 19. The value -2 differs
  // from -1: the node isn't added to the five of "No community" either.
  community.groups[7] = -2;  // drawn in its own colour, counted in no row
  view.groupings = {team, community};

  std::ostringstream out;
  writeSvg(g, out, view);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(out.str().c_str()));
  EXPECT_EQ(std::string(doc.child("svg").attribute("viewBox").value()).rfind("0 0 1920.00 ", 0),
            0u);
  const pugi::xml_node legend = doc.select_node("//g[@class='legend']").node();
  ASSERT_TRUE(legend);
  EXPECT_STREQ(legend.select_node("text[@class='legend-heading']").node().child_value(),
               "Community");
  std::vector<std::string> rows, fills;
  for (auto row : legend.select_nodes("g[@class='legend-row']")) {
    rows.push_back(row.node().child("text").child_value());
    fills.push_back(row.node().child("circle").attribute("fill").value());
  }
  std::vector<std::string> expected = {"Group 13 (35)"};
  // Group 7 lost a node, so it falls behind the others of 20 and out of the twelve rows.
  for (int k = 0; k < 12; ++k)
    if (k != 7) expected.push_back("Group " + std::to_string(k) + " (20)");
  // That makes twelve rows for groups, namely 13, 0 to 6 and 8 to 11, followed by the row for
  // nodes without a group. Groups 7 and 12 are left out, hence the note "and 2 more". Groups of
  // equal size keep the order of their numbers.
  expected.push_back("No community (5)");
  EXPECT_EQ(rows, expected);
  ASSERT_EQ(fills.size(), expected.size());
  // The colour of group 13 is (10 * 13, 100, 200) = (130, 100, 200), which is 82, 64 and c8 in
  // hex.
  EXPECT_EQ(fills[0], "#8264c8");  // group 13's colour
  EXPECT_EQ(fills.back(), "#c8c8c8");
  std::vector<std::string> notes;
  for (auto note : legend.select_nodes("g[@class='legend-note']/text"))
    notes.push_back(note.node().child_value());
  EXPECT_EQ(notes, (std::vector<std::string>{"and 2 more", "Disc area: papers (1 to 30)"}));

  // The left edge of the legend's rectangle is where the drawing ends, so labels are held to this
  // width and not to the full 1920.
  const double drawingWidth = legend.child("rect").attribute("x").as_double();
  EXPECT_GT(drawingWidth, 1000);
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  const double font =
      doc.select_node("//g[@class='labels']").node().attribute("font-size").as_double();
  EXPECT_EQ(font, 18);
  for (auto t : doc.select_nodes("//g[@class='labels']/text")) {
    const pugi::xml_node text = t.node();
    const double x = text.attribute("x").as_double(), y = text.attribute("y").as_double();
    // With a font of 18 each character counts as 0.62 * 18 = 11.16 wide, so the 18 characters of
    // "Author é number 29" take about 201. This has to match the writer's own estimate; if just
    // one of them changes, the overlap checks below lose their meaning.
    const double w = 0.62 * font * static_cast<double>(characters(text.child_value()));
    const std::string anchor = text.attribute("text-anchor").value();
    // x is the middle, the end or the start of the text depending on the anchor, so the left edge
    // is worked out before boxes are compared.
    const double x0 = anchor == "middle" ? x - w / 2 : anchor == "end" ? x - w : x;
    boxes.push_back({x0, y - 0.95 * font, x0 + w, y + 0.3 * font});
  }
  // A lower bound keeps the pairwise check from passing on a picture with hardly any labels.
  ASSERT_GT(boxes.size(), 20u);
  EXPECT_LT(boxes.size(), count);  // the crowded middle keeps some nodes unlabelled
  for (size_t a = 0; a < boxes.size(); ++a) {
    EXPECT_GE(boxes[a].x0, 0);
    EXPECT_LE(boxes[a].x1, drawingWidth + 0.01);
    // Two boxes overlap when they do so on both axes. The comparisons are strict, so boxes that
    // merely touch are accepted.
    for (size_t b = a + 1; b < boxes.size(); ++b)
      EXPECT_FALSE(boxes[a].x0 < boxes[b].x1 && boxes[b].x0 < boxes[a].x1 &&
                   boxes[a].y0 < boxes[b].y1 && boxes[b].y0 < boxes[a].y1)
          << a << " and " << b;
  }
  // The largest nodes are labelled first: every node of the largest size has its label.
  std::set<std::string> labelled;
  for (auto t : doc.select_nodes("//g[@class='labels']/text"))
    labelled.insert(t.node().child_value());
  EXPECT_EQ(labelled.count("Author \xC3\xA9 number 29"), 1u);
}

TEST(PictureTest, PngIsDrawn) {
  ScratchDir dir;
  Graph g;
  buildSample(g);
  exportGraph(g, dir / "g.png");
  // The file is decoded again by Qt, so a truncated or malformed picture shows up as a null image.
  QImage image(QString::fromStdString(dir / "g.png"));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 1920);
  EXPECT_GT(countNonWhite(image), 200);
}

// The SVG opens in a real browser: headless Chromium renders something that is not blank.
TEST(PictureTest, ChromiumRendersTheSvg) {
  if (!commandWorks("command -v chromium")) GTEST_SKIP() << "chromium missing";
  ScratchDir dir;
  Graph g;
  buildSample(g);
  exportGraph(g, dir / "g.svg");
  // The profile lives in the scratch folder, so the run neither reads nor locks the profile of the
  // user's own browser. The time limit ends a browser that hangs, and the status check below then
  // fails.
  std::string command =
      "timeout 120 chromium --headless --disable-gpu --no-first-run "
      "--disable-background-networking --disable-component-update "
      "--disable-sync --user-data-dir=" +
      shellQuote(dir / "profile") + " --screenshot=" + shellQuote(dir / "shot.png") +
      " --window-size=800,600 ";
  // Chromium refuses to start as root unless its sandbox is switched off, which matters where
  // tests run as root, as in many containers.
  if (geteuid() == 0) command += "--no-sandbox ";
  // The / of ScratchDir binds tighter than +, so the path is built first and the scheme is put in
  // front of it.
  auto r = run(command + shellQuote("file://" + dir / "g.svg"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  QImage shot(QString::fromStdString(dir / "shot.png"));
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(countNonWhite(shot), 500);
  // The texture's red squares are there.
  int red = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      QRgb p = shot.pixel(x, y);
      // The thresholds leave room for the blending of scaled edges, so the pixels need not be pure
      // red. The count of pixels that aren't white would also be reached by discs and text alone;
      // this one needs the embedded texture to be drawn.
      if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) ++red;
    }
  EXPECT_GT(red, 5);
}

}  // namespace
}  // namespace nrv
