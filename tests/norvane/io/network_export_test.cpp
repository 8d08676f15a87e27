// The exports of an undirected weighted network, read back by other tools and by small readers
// of the VOSviewer and Pajek files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bibnet/coauthorship.h"
#include "bibnet/drawingview.h"
#include "network_fixture.h"
#include "norvane/analysis/communities.h"
#include "norvane/io/export.h"
#include "norvane/io/graphreaders.h"
#include "testutil.h"

namespace nrv {
namespace {

using testing::commandWorks;
using testing::ScratchDir;
using testing::shellQuote;
using testing::slurp;

// Author names chosen to be hard for line-based formats: a tab, a line feed with a trailing
// carriage return, double quotes, and a byte that is not valid UTF-8 beside a backslash. The space
// after \xff matters, as a hex escape would otherwise swallow following hex digits.
const std::string kTab = "Tab\tName", kLines = "New\nLine\r", kQuote = "Say \"Hi\"",
                  kBad = "Bad \xff Byte \\ back";

// Builds the shared four-author network. A paper with n authors gives each pair 1/(n-1), so Tab
// Name and New Line get 1/2 from p1 plus 1 from p2, 1.5 in all. p4 has one author: it adds a paper
// to that author but no edge. The graph ends with four edges.
void makeNetwork(Graph& net) {
  Graph source;
  testing::authorsAndPublications(source, {{"p1", 2001, {kTab, kLines, kQuote}},
                                           {"p2", 2002, {kTab, kLines}},
                                           {"p3", 2003, {kBad, kQuote}},
                                           {"p4", 2004, {kBad}}});
  bibnet::CoauthorshipOptions o;
  o.fractional = true;
  bibnet::buildCoauthorship(source, net, o);
  analysis::detectCommunities(net);
  auto* layout = net.getProperty<LayoutProperty>("viewLayout");
  // Multiples of 1.5 and 2 are exact in a float for such small ids, so the tests can compare
  // coordinates read back without a tolerance.
  for (node n : net.nodes()) layout->setNodeValue(n, Coord(n.id * 1.5f, -2.0f * n.id, 0));
}

// A final line feed gives no extra empty entry, while a carriage return stays in its line. A line
// feed left inside a label would therefore show up as one line too many.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Tab-separated fields, a field in double quotes with its quotes doubled.
std::vector<std::string> tsvFields(const std::string& line) {
  // Starts with one open field, so an empty line gives one empty field rather than none.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Must come before the test for a closing quote, or the first of two doubled quotes would end
    // the field. "Say ""Hi""" in quotes reads back as Say "Hi": the last three quotes are one
    // doubled pair and the closing one.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"' && (quoted || fields.back().empty())) {
      // A quote opens a quoted field only while the field is still empty; later in an unquoted
      // field it is an ordinary character.
      quoted = !quoted;
    } else if (c == '\t' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The const graph hands out the property by its base type, hence the cast. The property must exist
// as a DoubleProperty and a and b must be joined.
double weightOf(const Graph& g, node a, node b) {
  return dynamic_cast<const DoubleProperty*>(g.getProperty("weight"))
      ->getEdgeValue(testing::between(g, a, b));
}

TEST(NetworkExportTest, VosviewerPairReadsBackWithNamesOnOneLine) {
  Graph net;
  makeNetwork(net);
  ScratchDir dir;
  exportVosviewer(net, dir / "map.txt", bibnet::drawingView(net));
  const std::vector<std::string> map = lines(slurp(dir / "map.txt"));
  // The header and four authors. A raw line break in New Line's label would make this six or more.
  ASSERT_EQ(map.size(), 5u);
  EXPECT_EQ(map[0],
            "id\tlabel\tx\ty\tcluster\tweight<Links>\tweight<Total link strength>\t"
            "weight<Documents>\tscore<Avg. pub. year>");
  // The row of each author, by the label a reader gets back.
  std::map<std::string, std::vector<std::string>> rows;
  for (size_t k = 1; k < map.size(); ++k) {
    std::vector<std::string> f = tsvFields(map[k]);
    ASSERT_EQ(f.size(), 9u) << map[k];
    // Keyed by the label as read, so two authors whose labels came out equal would collapse into
    // one row and fail the count below.
    rows[f[1]] = f;
  }
  // Tab, line feed and carriage return each become one space, which is why New Line keeps a space
  // at its end. Quotes survive through the field quoting, and the invalid byte becomes U+FFFD,
  // written EF BF BD in UTF-8.
  const std::map<std::string, std::string> shown = {{kTab, "Tab Name"},
                                                    {kLines, "New Line "},
                                                    {kQuote, kQuote},
                                                    {kBad, "Bad \xEF\xBF\xBD Byte \\ back"}};
  std::map<std::string, unsigned> idOf;
  for (const auto& [name, label] : shown) {
    SCOPED_TRACE(label);
    // Has to stop the test here: rows[label] would insert an empty row for a missing label, and
    // f[0] would read past its end.
    ASSERT_EQ(rows.count(label), 1u);
    const auto& f = rows[label];
    node n = testing::byName(net, name);
    // The ids in the file need not be the graph's node ids, so the edge lines below are looked up
    // through the ids the map file gave.
    idOf[name] = static_cast<unsigned>(std::stoul(f[0]));
    EXPECT_EQ(std::stod(f[2]), n.id * 1.5);
    EXPECT_EQ(f[7], std::to_string(net.getProperty<IntegerProperty>("papers")->getNodeValue(n)));
    EXPECT_EQ(f[4], std::to_string(net.getProperty<IntegerProperty>("community")->getNodeValue(n)));
    EXPECT_EQ(f[5], std::to_string(net.deg(n)));
  }
  EXPECT_EQ(rows["Tab Name"][6], "2");  // 1/2 + 1/2 + 1: with New Line twice, Say "Hi" once

  const std::vector<std::string> network = lines(slurp(dir / "map_network.txt"));
  // One line per edge and no header, unlike the map file. This also covers the edge between New
  // Line and Say "Hi", which the pairs below leave out.
  ASSERT_EQ(network.size(), net.numberOfEdges());
  std::map<std::pair<unsigned, unsigned>, double> weights;
  for (const std::string& line : network) {
    std::vector<std::string> f = tsvFields(line);
    ASSERT_EQ(f.size(), 3u) << line;
    weights[{std::stoul(f[0]), std::stoul(f[1])}] = std::stod(f[2]);
  }
  for (const auto& [a, b] :
       {std::pair(kTab, kLines), std::pair(kTab, kQuote), std::pair(kBad, kQuote)}) {
    unsigned x = idOf[a], y = idOf[b];
    // The edges are undirected and the writer may put either end first, so both orders are tried.
    auto it = weights.count({x, y}) ? weights.find({x, y}) : weights.find({y, x});
    ASSERT_NE(it, weights.end()) << a << " - " << b;
    EXPECT_DOUBLE_EQ(it->second, weightOf(net, testing::byName(net, a), testing::byName(net, b)));
  }
}

TEST(NetworkExportTest, PajekReadsBackWithTheWeights) {
  Graph net;
  makeNetwork(net);
  ScratchDir dir;
  exportGraph(net, dir / "net.net");
  const std::vector<std::string> text = lines(slurp(dir / "net.net"));
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text[0], "*Vertices 4");
  std::map<unsigned, std::string> labels;
  size_t k = 1;
  // Stops at the next section header, which begins with a star, or at the end of the text; the
  // assertion after the loop tells the two apart.
  for (; k < text.size() && text[k][0] != '*'; ++k) {
    // id "label": the label runs from the first quote to the last, with none inside.
    size_t open = text[k].find('"'), close = text[k].rfind('"');
    // Requires two different quotes: with a single one, open and close would be equal and the
    // length below would wrap around.
    ASSERT_TRUE(open != std::string::npos && close > open) << text[k];
    std::string label = text[k].substr(open + 1, close - open - 1);
    EXPECT_EQ(label.find('"'), std::string::npos);
    labels[static_cast<unsigned>(std::stoul(text[k].substr(0, open)))] = label;
  }
  EXPECT_EQ(labels.size(), 4u);
  // Vertices count from 1 in this file. Pajek labels get no doubled quotes, so inner double quotes
  // become apostrophes.
  EXPECT_EQ(labels[1], "Tab Name");
  EXPECT_EQ(labels[3], "Say 'Hi'");
  ASSERT_LT(k, text.size());
  EXPECT_EQ(text[k], "*Edges");
  // Leads from the written label back to the node. Unlike in the map file, the backslash has
  // become a slash. A label outside this table makes at() throw and fails the test.
  std::map<std::string, node> byLabel = {
      {"Tab Name", testing::byName(net, kTab)},
      {"New Line ", testing::byName(net, kLines)},
      {"Say 'Hi'", testing::byName(net, kQuote)},
      {"Bad \xEF\xBF\xBD Byte / back", testing::byName(net, kBad)}};
  size_t edges = 0;
  // The first ++k steps over the *Edges line.
  for (++k; k < text.size(); ++k, ++edges) {
    std::istringstream row(text[k]);
    unsigned a, b;
    double w;
    ASSERT_TRUE(row >> a >> b >> w) << text[k];
    EXPECT_DOUBLE_EQ(w, weightOf(net, byLabel.at(labels[a]), byLabel.at(labels[b])));
  }
  EXPECT_EQ(edges, net.numberOfEdges());
}

TEST(NetworkExportTest, NetworkxAndGraphvizReadTheSameWeights) {
  if (!commandWorks("python3 -c 'import networkx'") || !commandWorks("gvpr -V"))
    GTEST_SKIP() << "python3-networkx or graphviz missing";
  Graph net;
  makeNetwork(net);
  ScratchDir dir;
  {
    // The inner block closes the stream, so the edge list is fully on disk before the script opens
    // it.
    std::ofstream edges(dir / "edges.txt");
    for (edge e : net.edges())
      edges << net.source(e).id << " " << net.target(e).id << " "
            << realText(net.getProperty<DoubleProperty>("weight")->getEdgeValue(e)) << "\n";
  }
  for (const char* ext : {"graphml", "gexf", "dot"})
    exportGraph(net, dir / (std::string("n.") + ext), bibnet::drawingView(net));
  // The plain edge list goes first as the reference, then the three exported files. The script
  // must both exit with 0 and print ok.
  auto r = testing::run(
      "python3 " + shellQuote(std::string(NORVANE_TEST_SCRIPT_DIR) + "/check_network.py") + " " +
          shellQuote(dir / "edges.txt") + " " + shellQuote(dir / "n.graphml") + " " +
          shellQuote(dir / "n.gexf") + " " + shellQuote(dir / "n.dot"),
      dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ok\n") << r.err;
}

// A saved network read back from each format is the network again, not publications: two joint
// papers weigh 2 with their years, and an author without co-authors stays.
// The command line makes no drawing view for these formats: they must write the same without one.
TEST(NetworkExportTest, TheGraphFormatsReadNothingOfTheView) {
  Graph net;
  makeNetwork(net);
  const DrawingView view = bibnet::drawingView(net);
  // At least one part of the view must hold something, or comparing the outputs with and without
  // it would prove nothing.
  ASSERT_FALSE(view.labels.empty() && view.sizes.empty() && view.summary.empty());
  for (const char* format : {"json", "graphml", "dot", "net"}) {
    SCOPED_TRACE(format);
    std::ostringstream drawn, plain;
    writeGraph(net, format, drawn, view);
    writeGraph(net, format, plain, DrawingView());
    EXPECT_EQ(drawn.str(), plain.str());
  }
}

TEST(NetworkExportTest, SavedNetworkReadsBackAsItself) {
  Graph source;
  testing::authorsAndPublications(
      source, {{"p1", 2015, {"Ann", "Bob"}}, {"p2", 2016, {"Ann", "Bob"}}, {"p3", 2016, {"Cy"}}});
  Graph net;
  bibnet::buildCoauthorship(source, net);
  ScratchDir dir;
  for (const char* ext : {"json", "graphml", "gexf"}) {
    SCOPED_TRACE(ext);
    const std::string path = dir / (std::string("n.") + ext);
    exportGraph(net, path);
    Graph back, again;
    readGraphFile(path, back);
    // The graph read back is already a network, so building from it must pass it through: counting
    // again from publications would lose the weight of 2 and the years.
    bibnet::buildCoauthorship(back, again);
    ASSERT_EQ(again.numberOfNodes(), 3u);
    ASSERT_EQ(again.numberOfEdges(), 1u);
    EXPECT_NE(testing::byName(again, "Cy"), node());
    // front() relies on the assertion above that exactly one edge came back.
    const edge e = again.edges().front();
    EXPECT_EQ(weightOf(again, testing::byName(again, "Ann"), testing::byName(again, "Bob")), 2.0);
    EXPECT_EQ(again.getProperty<IntegerProperty>("first year")->getEdgeValue(e), 2015);
    EXPECT_EQ(again.getProperty<IntegerProperty>("last year")->getEdgeValue(e), 2016);
  }
}

TEST(NetworkExportTest, EmptyNetworkGivesFilesThatStillParse) {
  Graph net;
  net.setDirected(false);
  ScratchDir dir;
  exportVosviewer(net, dir / "map.txt", bibnet::drawingView(net));
  // An empty network still gets the header line in the map file, while its network file has no
  // header and stays empty.
  EXPECT_EQ(lines(slurp(dir / "map.txt")).size(), 1u);
  EXPECT_EQ(slurp(dir / "map_network.txt"), "");
  exportGraph(net, dir / "e.net");
  EXPECT_EQ(slurp(dir / "e.net"), "*Vertices 0\n*Edges\n");
  exportGraph(net, dir / "e.json");
  Graph back;
  readJsonFile(dir / "e.json", back);
  EXPECT_FALSE(back.isDirected());
  // A dot in a folder name, or one that starts the file name, does not begin an extension, so the
  // suffix goes at the very end. In map.txt it goes before the extension instead.
  EXPECT_EQ(vosviewerNetworkPath("a/b.c/map"), "a/b.c/map_network");
  EXPECT_EQ(vosviewerNetworkPath("out/.hidden"), "out/.hidden_network");
}

}  // namespace
}  // namespace nrv
