// The HTML map: what the page carries, that no text from the graph can become markup, and what
// a person sees and can do with it in headless Chromium.
#include <gtest/gtest.h>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "bibnet/coauthorship.h"
#include "bibnet/drawingview.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "testutil.h"

namespace nrv {
namespace {

using testing::ScratchDir;
using testing::shellQuote;

// Each piece tries a different way out of the data: a closing tag that would end the script
// element, a script to run, a comment opener, and an image whose error handler runs. Both payloads
// set window.injected, which open() requires to be unset. The trailing &amp; must come back as
// those five characters, so a reader that decodes entities fails too.
const std::string kBreakOut =
    "</script><script>window.injected=1</script><!-- <img src=x onerror=\"window.injected=2\"> "
    "&amp;";
// Here \xff can never occur in UTF-8, and \xc3 opens a two-byte sequence that '(' does not
// continue, so both are invalid. The last three bytes are U+2028, a line separator that is valid
// UTF-8 and must survive.
const std::string kBadBytes = "Bad \xff\xc3( Byte\xe2\x80\xa8s";

// A co-author network as the analysis makes it: communities of authors, weighted edges,
// papers, years and positions; node 0 is the author the tests search for.
void buildNetwork(Graph& g, unsigned authors = 40) {
  // Other tests rely on exact values from here, such as the 14 neighbours of node 0, the years
  // 2000 to 2010 and the first edge's weight of 2. Check their expectations when changing a
  // formula.
  std::vector<node> n;
  g.addNodes(authors, n);
  auto* name = g.getProperty<StringProperty>("name");
  auto* label = g.getProperty<StringProperty>("viewLabel");
  auto* papers = g.getProperty<IntegerProperty>("papers");
  auto* first = g.getProperty<IntegerProperty>("first year");
  auto* last = g.getProperty<IntegerProperty>("last year");
  auto* community = g.getProperty<IntegerProperty>("community");
  auto* color = g.getProperty<ColorProperty>("viewColor");
  auto* layout = g.getProperty<LayoutProperty>("viewLayout");
  auto* weight = g.getProperty<DoubleProperty>("weight");
  const Color palette[] = {Color(78, 121, 167), Color(242, 142, 43), Color(225, 87, 89)};
  for (unsigned k = 0; k < authors; ++k) {
    const std::string who = k == 0 ? "Ada Quillfeather" : "Author " + std::to_string(k);
    name->setNodeValue(n[k], who);
    label->setNodeValue(n[k], who);
    // Node 0 has far more papers than the others, whose counts run from 1 to 7, so it is the
    // largest node and its label should come first.
    papers->setNodeValue(n[k], k == 0 ? 30 : 1 + static_cast<int>(k % 7));
    first->setNodeValue(n[k], 2000 + static_cast<int>(k % 5));
    last->setNodeValue(n[k], 2010 + static_cast<int>(k % 9));
    // Communities are stored as 1 to 3 while c runs from 0 to 2. Node 2, for example, has c = 2
    // and community 3, with the third palette colour.
    const unsigned c = k % 3;
    community->setNodeValue(n[k], static_cast<int>(c) + 1);
    color->setNodeValue(n[k], palette[c]);
    // The product 0.5 * k is a double, so dividing by authors does not truncate. Nodes of one
    // community get slightly different angles on a circle of radius 20, centred at (0, 0), (100,
    // 60) or (200, 0).
    const double angle = 2.1 * c + 0.5 * k / authors;
    layout->setNodeValue(n[k],
                         Coord(static_cast<float>(100 * c + 20 * std::cos(angle * 7)),
                               static_cast<float>(60 * (c % 2) + 20 * std::sin(angle * 7)), 0));
  }
  // Each later node adds one edge to an earlier one, so the network is a connected tree. Multiples
  // of 3 link to node 0 and the others to their predecessor. With 40 authors, node 0 gets k = 1
  // and the 13 multiples from 3 to 39, which makes 14 co-authors.
  for (unsigned k = 1; k < authors; ++k) {
    weight->setEdgeValue(g.addEdge(n[k], n[k % 3 == 0 ? 0 : k - 1]), 1 + k % 4);
  }
}

// Writes the page to memory, so the data tests need neither a file nor a browser.
std::string pageOf(const Graph& g) {
  std::ostringstream out;
  writeHtmlMap(g, out, bibnet::drawingView(g));
  return out.str();
}

// The graph's data as the page holds it, parsed as the page parses it.
QJsonObject dataOf(const std::string& page) {
  // The tag is matched as exact text, so changing its attributes or their order in the writer
  // breaks every test that reads the data.
  const std::string open = "<script type=\"application/json\" id=\"graph-data\">";
  size_t start = page.find(open);
  EXPECT_NE(start, std::string::npos);
  start += open.size();
  // HTML ends a script element at the first closing tag, even inside a JSON string. Stopping at
  // the first match therefore cuts the data where a browser would, and a label that leaked a raw
  // closing tag would leave broken JSON here.
  size_t end = page.find("</script>", start);
  const std::string json = page.substr(start, end - start);
  EXPECT_EQ(json.find_first_of("<>&"), std::string::npos) << "markup characters in the data";
  QJsonParseError error;
  QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<int>(json.size())), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  return doc.object();
}

// The page stores nodes by column, one array per attribute, so node k is entry k of each array. A
// missing key or index gives an empty string rather than an error.
std::string labelAt(const QJsonObject& data, int k) {
  return data["nodes"].toObject()["label"].toArray()[k].toString().toStdString();
}

TEST(HtmlMapTest, HostileTextsStayTextInTheData) {
  Graph g;
  buildNetwork(g, 4);
  auto* label = g.getProperty<StringProperty>("viewLabel");
  // The tests address nodes by id, relying on a new graph numbering them from 0 in the order they
  // were added, so node(1) is the n[1] of buildNetwork.
  label->setNodeValue(node(1), kBreakOut);
  label->setNodeValue(node(2), kBadBytes);
  label->setNodeValue(node(3), std::string(10000, 'W'));
  const std::string page = pageOf(g);
  // Outside the libraries, the page has exactly its own four scripts and one comment.
  size_t scripts = 0;
  // The search resumes one character past each match, or it would find the same tag forever.
  // Closing tags do not match because of their slash. A raw kBreakOut in the page would raise the
  // count above four.
  for (size_t at = 0; (at = page.find("<script", at)) != std::string::npos; ++at) ++scripts;
  EXPECT_EQ(scripts, 4u);
  QJsonObject data = dataOf(page);
  EXPECT_EQ(labelAt(data, 1), kBreakOut);
  // Each of the two invalid bytes becomes its own U+FFFD (ef bf bd). The '(' after them is kept,
  // not swallowed as part of a broken sequence, and U+2028 passes through unchanged.
  EXPECT_EQ(labelAt(data, 2), "Bad \xef\xbf\xbd\xef\xbf\xbd( Byte\xe2\x80\xa8s");
  EXPECT_EQ(labelAt(data, 3), std::string(10000, 'W'));
}

TEST(HtmlMapTest, CarriesSizesCommunitiesWeightsAndPublications) {
  Graph network;
  buildNetwork(network, 6);
  QJsonObject data = dataOf(pageOf(network));
  QJsonObject nodes = data["nodes"].toObject();
  EXPECT_EQ(nodes["value"].toArray()[0].toInt(), 30);
  // Node 0 has 30 papers and node 1 has 2, so the drawn size must follow the count.
  EXPECT_GT(nodes["size"].toArray()[0].toDouble(), nodes["size"].toArray()[1].toDouble());
  const QJsonObject community = data["groupings"].toArray()[0].toObject();
  EXPECT_EQ(community["name"].toString(), "community");
  // Groups are zero-based indexes into names, not the property's own values: node 2 has community
  // 3, which is group 2, and names[2] is "Community 3".
  EXPECT_EQ(community["groups"].toArray()[2].toInt(), 2);
  EXPECT_EQ(community["names"].toArray()[2].toString(), "Community 3");
  // Colours travel as one integer with red in the high byte. Node 1 is in the second community, so
  // (242, 142, 43) becomes 15896107.
  EXPECT_EQ(nodes["color"].toArray()[1].toInt(), (242 << 16) | (142 << 8) | 43);
  EXPECT_EQ(nodes["first"].toArray()[1].toInt(), 2001);
  // The kind column is left out when the graph holds authors only; the imported graph below, which
  // mixes papers and authors, must have it.
  EXPECT_FALSE(nodes.contains("kind"));
  EXPECT_EQ(data["size"].toObject()["many"].toString(), "papers");
  // The first edge is made for k = 1, so its weight is 1 + 1 % 4 = 2.
  EXPECT_EQ(data["edges"].toObject()["weight"].toArray()[0].toDouble(), 2.0);

  // Straight from the import: publications with keys, titles and years beside their authors.
  Graph ap;
  // The paper is added first, so in the arrays below index 0 is the paper and index 1 the author.
  node paper = ap.addNode(), author = ap.addNode();
  ap.addEdge(author, paper);
  ap.getProperty<StringProperty>("key")->setNodeValue(paper, "velt2014");
  ap.getProperty<StringProperty>("title")->setNodeValue(paper, "Drawing {Networks} at \\{Scale\\}");
  ap.getProperty<StringProperty>("viewLabel")->setNodeValue(paper, "velt2014");
  ap.getProperty<IntegerProperty>("year")->setNodeValue(paper, 2014);
  ap.getProperty<StringProperty>("viewLabel")->setNodeValue(author, "Arno Velt");
  ap.getProperty<StringProperty>("Kevra team")->setNodeValue(author, "Graphs");
  data = dataOf(pageOf(ap));
  nodes = data["nodes"].toObject();
  // The title replaces the key held in viewLabel. Plain braces, which only group text in BibTeX,
  // are dropped, while the escaped ones become literal braces.
  EXPECT_EQ(labelAt(data, 0), "Drawing Networks at {Scale}");
  EXPECT_EQ(nodes["kind"].toArray(), QJsonArray({1, 0}));
  EXPECT_EQ(nodes["first"].toArray()[0].toInt(), 2014);
  EXPECT_EQ(nodes["value"].toArray(), QJsonArray({1, 1})) << "sized by links";
  std::map<std::string, QJsonValue> facts;
  // Facts come as a list of named columns; indexing them by name keeps the checks independent of
  // their order.
  for (const auto& f : data["facts"].toArray())
    facts[f.toObject()["name"].toString().toStdString()] = f.toObject()["values"];
  EXPECT_EQ(facts["Key"].toArray()[0].toString(), "velt2014");
  // The author has no paper count or years of its own; both facts must be worked out from the one
  // linked paper. A single year is written alone, not as a range.
  EXPECT_EQ(facts["Papers"].toArray()[1].toString(), "1");
  EXPECT_EQ(facts["Years"].toArray()[1].toString(), "2014");
  const QJsonArray groupings = data["groupings"].toArray();
  ASSERT_EQ(groupings.size(), 2);
  // The paper has no team, so it gets the negative marker -2 instead of an index into names, and
  // no empty name is added to the list.
  EXPECT_EQ(groupings[1].toObject()["groups"].toArray(), QJsonArray({-2, 0}));
  EXPECT_EQ(groupings[1].toObject()["names"].toArray(), QJsonArray({"Graphs"}));
}

// A map of a network cut down after its view was made carries only the documents its nodes list,
// and each node's list still names its own.
TEST(HtmlMapTest, OnlyDocumentsThatShownNodesList) {
  Graph source, network;
  auto* title = source.getProperty<StringProperty>("title");
  std::vector<node> n;
  source.addNodes(7, n);
  const char* who[] = {"Ann", "Bob", "Cy"};
  for (int k = 0; k < 3; ++k)
    source.getProperty<StringProperty>("viewLabel")->setNodeValue(n[k], who[k]);
  // Papers: Cy alone, Ann and Bob, Cy and Ann, Bob alone.
  const char* titles[] = {"Cy only", "Ann and Bob", "Cy and Ann", "Bob only"};
  // Entry k lists the authors of paper k as indexes into who. The papers themselves are the nodes
  // n[3] to n[6].
  const std::vector<std::vector<int>> authors = {{2}, {0, 1}, {2, 0}, {1}};
  for (int k = 0; k < 4; ++k) {
    source.getProperty<StringProperty>("key")->setNodeValue(n[3 + k], "p" + std::to_string(k));
    title->setNodeValue(n[3 + k], titles[k]);
    for (int a : authors[k]) source.addEdge(n[a], n[3 + k]);
  }
  bibnet::AuthorPapers papers;
  bibnet::buildCoauthorship(source, network, {}, papers);
  const DrawingView view = bibnet::drawingView(network, papers);
  // With false, the documents are not read yet; addDocuments fills them in after the cut. The
  // first view reads them now, while Cy is still in the network, so the two take different routes
  // to what must be the same page.
  DrawingView later = bibnet::drawingView(network, papers, false);
  for (node a : network.nodes())
    if (network.getProperty<StringProperty>("viewLabel")->getNodeValue(a) == "Cy")
      network.delNode(a);
  std::ostringstream out;
  writeHtmlMap(network, out, view);
  // Documents read after the cut, for what is left only, make the same page.
  bibnet::addDocuments(later, network, papers);
  std::ostringstream afterCut;
  writeHtmlMap(network, afterCut, later);
  EXPECT_EQ(afterCut.str(), out.str());
  // Paper 0 keeps its slot in the view with an empty title, so the positions of the other
  // documents do not shift.
  EXPECT_EQ(later.documents[0].title, "") << "Cy's own paper was read";
  const QJsonObject data = dataOf(out.str());
  const QJsonObject docs = data["documents"].toObject();
  std::set<std::string> carried;
  for (const auto& t : docs["title"].toArray()) carried.insert(t.toString().toStdString());
  // "Cy and Ann" stays although Cy is gone, because Ann still lists it. Only the paper that no
  // remaining node lists is dropped.
  EXPECT_EQ(carried, (std::set<std::string>{"Ann and Bob", "Cy and Ann", "Bob only"}));
  // Node k's documents are the entries of list from start[k] up to, but not including, start[k +
  // 1], and each entry is an index into the titles. Start therefore needs one entry more than
  // there are nodes. With two papers each for Ann and Bob, offsets of 0, 2 and 4 would describe
  // them.
  const QJsonArray start = docs["start"].toArray(), list = docs["list"].toArray();
  std::map<std::string, std::set<std::string>> own;
  for (int k = 0; k < 2; ++k)
    for (int j = start[k].toInt(); j < start[k + 1].toInt(); ++j)
      own[labelAt(data, k)].insert(
          docs["title"].toArray()[list[j].toInt()].toString().toStdString());
  EXPECT_EQ(own["Ann"], (std::set<std::string>{"Ann and Bob", "Cy and Ann"}));
  EXPECT_EQ(own["Bob"], (std::set<std::string>{"Ann and Bob", "Bob only"}));
}

TEST(HtmlMapTest, EmptyGraphAndGraphWithoutPositions) {
  Graph empty;
  QJsonObject data = dataOf(pageOf(empty));
  EXPECT_EQ(data["nodes"].toObject()["count"].toInt(), 0);

  Graph unplaced;
  std::vector<node> n;
  unplaced.addNodes(5, n);
  for (unsigned k = 1; k < 5; ++k) unplaced.addEdge(n[k - 1], n[k]);
  QJsonObject nodes = dataOf(pageOf(unplaced))["nodes"].toObject();
  // A set keeps equal pairs once, so five entries mean that no two nodes share a place, though the
  // graph has no layout.
  std::set<std::pair<double, double>> places;
  for (int k = 0; k < 5; ++k)
    places.insert({nodes["x"].toArray()[k].toDouble(), nodes["y"].toArray()[k].toDouble()});
  EXPECT_EQ(places.size(), 5u);
  EXPECT_TRUE(unplaced.getPropertyNames().empty()) << "the graph itself was changed";
}

// In the browser: the browser driver lives beside this test and uses the map's own npm folder.
class HtmlMapBrowserTest : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running, so a machine without the browser tools
  // reports these tests as skipped, not failed.
  void SetUp() override {
    if (!testing::commandWorks("command -v chromium") || !testing::commandWorks("command -v node"))
      GTEST_SKIP() << "chromium or node missing";
    // Node resolves a require given with -e from the current directory, hence the cd into the
    // map's npm folder first.
    if (!testing::commandWorks("cd " + shellQuote(NORVANE_MAP_NPM_DIR) +
                               " && node -e 'require(\"playwright-core\")'"))
      GTEST_SKIP() << "playwright-core missing (configure installs it)";
  }

  // Opens `page` and returns the driver's report.
  QJsonObject open(const std::string& page, const std::string& options) {
    // The timeout ends a hung browser with a non-zero status, which the check below reports. The
    // options go into the shell command unquoted, so callers must quote any value with spaces or
    // shell characters themselves.
    auto r =
        testing::run("timeout 300 node " + shellQuote(NORVANE_MAP_BROWSER) + " --npm " +
                         shellQuote(NORVANE_MAP_NPM_DIR) + " " + shellQuote(page) + " " + options,
                     dir_);
    EXPECT_EQ(r.status, 0) << r.err;
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out));
    QJsonObject report = doc.object();
    // Only the page itself, nothing from anywhere else; no script errors.
    EXPECT_EQ(report["requests"].toArray(), QJsonArray({QString::fromStdString("file://" + page)}));
    EXPECT_EQ(report["errors"].toArray(), QJsonArray()) << r.out;
    EXPECT_FALSE(report["injected"].toBool());
    return report;
  }

  ScratchDir dir_;
};

TEST_F(HtmlMapBrowserTest, DrawsTheGraphAndASearchOpensTheAuthor) {
  Graph g;
  buildNetwork(g);
  const std::string page = dir_ / "map.html", shot = dir_ / "shot.png";
  exportGraph(g, page, bibnet::drawingView(g));
  // The search term is a lower-case fragment of "Quillfeather", so the match has to ignore case
  // and accept part of a name.
  QJsonObject report = open(page, "--search quill --screenshot " + shellQuote(shot));
  EXPECT_EQ(report["panelTitle"].toString().toStdString(), "Ada Quillfeather");
  const std::string text = report["panelText"].toString().toStdString();
  EXPECT_NE(text.find("30"), std::string::npos) << text;
  // The literal is split because a hex escape takes every hex digit that follows: joined, \x93
  // would run on into 2010. The bytes spell an en dash.
  EXPECT_NE(text.find("2000\xe2\x80\x93"
                      "2010"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Co-authors (14)"), std::string::npos) << text;

  // Not blank: the three community colours are drawn in the map area.
  QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  const QRgb colours[] = {qRgb(78, 121, 167), qRgb(242, 142, 43), qRgb(225, 87, 89)};
  // The top 60 rows are left out of the count. A pixel matches when its three channel differences
  // add up to less than 30, which allows for slight blending, and more than 20 matches are needed
  // so that a few stray pixels do not count as a drawn community.
  for (QRgb c : colours) {
    int found = 0;
    for (int y = 60; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        QRgb p = image.pixel(x, y);
        found += std::abs(qRed(p) - qRed(c)) + std::abs(qGreen(p) - qGreen(c)) +
                     std::abs(qBlue(p) - qBlue(c)) <
                 30;
      }
    EXPECT_GT(found, 20) << std::hex << c;
  }
}

TEST_F(HtmlMapBrowserTest, HostileLabelsAreShownAsText) {
  Graph g;
  buildNetwork(g, 6);
  g.getProperty<StringProperty>("viewLabel")->setNodeValue(node(1), "Eve " + kBreakOut);
  g.getProperty<StringProperty>("viewLabel")->setNodeValue(node(2), kBadBytes);
  g.getProperty<StringProperty>("viewLabel")->setNodeValue(node(3), std::string(10000, 'W'));
  const std::string page = dir_ / "map.html";
  exportGraph(g, page, bibnet::drawingView(g));
  // The query itself holds markup, so this also covers hostile text passing through the search.
  // Quoting keeps the shell from reading '<' as a redirection.
  QJsonObject report = open(page, "--search " + shellQuote("eve </script"));
  EXPECT_EQ(report["panelTitle"].toString().toStdString(), "Eve " + kBreakOut);
  std::set<std::string> tags;
  for (const auto& t : report["panelElements"].toArray()) tags.insert(t.toString().toStdString());
  // The full label was found in the title above; the absence of these elements shows that it got
  // there as text and was not parsed.
  EXPECT_EQ(tags.count("img") + tags.count("script") + tags.count("b"), 0u);

  report = open(page, "--search " + shellQuote("bad"));
  EXPECT_EQ(report["panelTitle"].toString().toStdString(),
            "Bad \xef\xbf\xbd\xef\xbf\xbd( Byte\xe2\x80\xa8s");
  report = open(page, "--search WWWW");
  EXPECT_EQ(report["panelTitle"].toString().size(), 10000);
}

TEST_F(HtmlMapBrowserTest, LabelsClicksFiltersLinksAndPicturesWorkAsAPersonUsesThem) {
  Graph g;
  buildNetwork(g);
  const std::string page = dir_ / "map.html";
  exportGraph(g, page, bibnet::drawingView(g));
  // One browser run gathers all the results, so the checks below read a single report and depend
  // on the order in which the driver used the page.
  const QJsonObject f = open(page, "--features")["features"].toObject();
  EXPECT_GE(f["labels"].toArray().size(), 10) << "most authors of a small map are labelled";
  EXPECT_EQ(f["labels"].toArray()[0].toString(), "Ada Quillfeather") << "the largest first";
  EXPECT_EQ(f["labelOverlaps"].toInt(), 0);
  EXPECT_TRUE(f["groupLabels"].toArray().contains("Community 1"))
      << "communities named at their centres";
  EXPECT_TRUE(f["clickMovedCamera"].toBool());
  EXPECT_TRUE(f["clickSelected"].toBool());
  EXPECT_GT(f["spotlightLabels"].toInt(), 1);
  EXPECT_EQ(f["spotlightOverlaps"].toInt(), 0);
  EXPECT_EQ(f["spotlightMoved"].toInt(), 0) << "a name drawn twice, once through the veil";
  EXPECT_TRUE(f["escapeClosed"].toBool());

  const int all = f["shownBefore"].toObject()["nodes"].toInt();
  EXPECT_EQ(all, 40);
  // Papers are 1 + k % 7 except for node 0, so a minimum of 2 would hide k = 7, 14, 21, 28 and 35
  // and leave 35 of the 40 authors.
  const int fewer = f["shownMinValue"].toObject()["nodes"].toInt();
  EXPECT_LT(fewer, all);
  EXPECT_GT(fewer, 0);
  // The year filter must add to the minimum already set, not replace it, so fewer nodes remain
  // than before.
  EXPECT_LT(f["shownYears"].toObject()["nodes"].toInt(), fewer);
  const int firstYear = f["yearsSpan"].toArray()[0].toInt();
  EXPECT_EQ(f["yearsShown"].toString().toStdString(),
            std::to_string(firstYear) + "\u2013" + std::to_string(firstYear))
      << "the range shown follows the slider moved";
  EXPECT_NE(f["counts"].toString().toStdString().find("of 40 authors"), std::string::npos);
  EXPECT_EQ(f["shownReopened"].toObject(), f["shownYears"].toObject())
      << "the link reopens the view";
  EXPECT_NE(f["fragment"].toString().toStdString().find("min=2"), std::string::npos);

  const QJsonObject svg = f["svg"].toObject();
  EXPECT_TRUE(svg["parsed"].toBool());
  EXPECT_TRUE(svg["legend"].toBool());
  EXPECT_NE(svg["text"].toString().toStdString().find("Community 1"), std::string::npos);
  // The report is expected to hold just the head of the data URL, so this checks the picture's
  // format, not its content.
  EXPECT_EQ(f["png"].toString(), "data:image/png;base64,");
}

TEST_F(HtmlMapBrowserTest, AnAuthorsPapersAndALinksJointPapers) {
  // Ann wrote three papers, two of them with Bob; the map of their network lists them.
  Graph source, network;
  auto* title = source.getProperty<StringProperty>("title");
  auto* key = source.getProperty<StringProperty>("key");
  auto* year = source.getProperty<IntegerProperty>("year");
  std::vector<node> n;
  source.addNodes(5, n);
  source.getProperty<StringProperty>("viewLabel")->setNodeValue(n[0], "Ann");
  source.getProperty<StringProperty>("viewLabel")->setNodeValue(n[1], "Bob");
  // The first title holds a LaTeX accent, which the panel must show as a real é.
  const char* titles[] = {"Caf{\\'e} graphs", "Second paper", "Alone"};
  for (int k = 0; k < 3; ++k) {
    key->setNodeValue(n[2 + k], "p" + std::to_string(k));
    title->setNodeValue(n[2 + k], titles[k]);
    year->setNodeValue(n[2 + k], 2010 + k);
    source.addEdge(n[0], n[2 + k]);
    // Bob joins only papers 0 and 1, which gives the link two joint papers and leaves "Alone" to
    // Ann.
    if (k < 2) source.addEdge(n[1], n[2 + k]);
  }
  bibnet::AuthorPapers papers;
  bibnet::buildCoauthorship(source, network, {}, papers);
  const std::string page = dir_ / "map.html";
  exportGraph(network, page, bibnet::drawingView(network, papers));
  QJsonObject report = open(page, "--search Ann --features");
  const std::string text = report["panelText"].toString().toStdString();
  EXPECT_NE(text.find("Papers (3)"), std::string::npos) << text;
  EXPECT_NE(text.find("Caf\xc3\xa9 graphs (2010)"), std::string::npos) << text;
  const QJsonObject f = report["features"].toObject();
  EXPECT_EQ(f["linkShared"].toInt(), 2);
  const std::string link = f["linkPanel"].toString().toStdString();
  EXPECT_NE(link.find("Joint papers (2)"), std::string::npos) << link;
  // The link's panel must list the papers the two share, not all of Ann's.
  EXPECT_EQ(link.find("Alone"), std::string::npos) << link;
}

TEST_F(HtmlMapBrowserTest, SummaryTablesAndNoticeFromTheData) {
  Graph g;
  buildNetwork(g, 6);
  const std::string plain = dir_ / "plain.html", page = dir_ / "summary.html";
  DrawingView view = bibnet::drawingView(g);
  // The plain page is exported before the summary and notice are set, since the same view is then
  // reused for the second page.
  view.summary.clear();
  exportGraph(g, plain, view);
  const std::string notice = "Only the 6 authors of the largest component are shown; " + kBreakOut;
  // Each section is a heading, its column names and its rows, all as text. One cell carries the
  // hostile string, so table cells are tested as well as labels.
  view.summary = {
      {"Summary",
       {"what", "value"},
       {{"authors", "100,000"}, {"links", "1,234,567"}, {kBreakOut, "0.25"}}},
      {"Largest communities", {"community", "authors", "papers"}, {{"Community 1", "40", "120"}}}};
  view.notice = notice;
  exportGraph(g, page, view);

  QJsonObject report = open(page, "--summary");
  EXPECT_EQ(report["banner"].toString().toStdString(), notice);
  EXPECT_TRUE(report["summaryButton"].toBool());
  const QJsonObject summary = report["summary"].toObject();
  EXPECT_TRUE(summary["shown"].toBool());
  const QJsonArray sections = summary["sections"].toArray();
  ASSERT_EQ(sections.size(), 2);
  const QJsonObject first = sections[0].toObject();
  EXPECT_EQ(first["heading"].toString(), "Summary");
  EXPECT_EQ(first["columns"].toArray(), QJsonArray({"what", "value"}));
  const QJsonArray rows = first["rows"].toArray();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1].toArray(), QJsonArray({"links", "1,234,567"})) << "numbers as given";
  EXPECT_EQ(rows[2].toArray()[0].toString().toStdString(), kBreakOut);
  EXPECT_EQ(sections[1].toObject()["rows"].toArray()[0].toArray(),
            QJsonArray({"Community 1", "40", "120"}));
  std::set<std::string> tags;
  for (const auto& t : summary["elements"].toArray()) tags.insert(t.toString().toStdString());
  // The whole set is compared, so any element beyond the table's own, such as an img made from the
  // hostile cell, fails the test.
  EXPECT_EQ(tags, (std::set<std::string>{"h3", "table", "thead", "tbody", "tr", "th", "td"}));
  EXPECT_TRUE(summary["closed"].toBool());
  EXPECT_TRUE(summary["bannerDismissed"].toBool());

  // Without them in the data, neither the button nor the banner.
  report = open(plain, "");
  EXPECT_FALSE(report["summaryButton"].toBool());
  EXPECT_TRUE(report["banner"].isNull());
}

TEST_F(HtmlMapBrowserTest, EmptyGraphSaysSo) {
  Graph g;
  const std::string page = dir_ / "map.html";
  exportGraph(g, page, bibnet::drawingView(g));
  QJsonObject report = open(page, "");
  // This message is reported under "notice", apart from the view's own notice, which the summary
  // test reads as "banner".
  EXPECT_EQ(report["notice"].toString().toStdString(), "This graph has no nodes.");
}

}  // namespace
}  // namespace nrv
