// Tables of a bibliography graph, and its links read back as a network.
#include "bibnet/tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bibnet/coauthorship.h"
#include "network_fixture.h"
#include "norvane/graph/graph.h"
#include "scratchdir.h"

namespace nrv {
namespace {

// Writes a bibliography graph as CSV tables, checks sample rows, and reads the links back to
// compare them with the network built straight from the graph. A second test feeds readLinks
// broken files and checks that each error names its place. Both work in a scratch folder, and this
// helper returns a file's bytes unchanged, so that line ends are compared too.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::vector<testing::Paper> kPapers = {
    {"a1", 2015, {"Ann", "Bob"}},
    {"a2", 2016, {"Bob", "Ann", "Cy"}},
    {"a3", 0, {"Cy", "Ann"}},
    {"a4", 2018, {"Dee, \"the\" Second"}},  // alone, and a name that must be quoted
};

TEST(TablesTest, TheTablesJoinAndTheLinksReadBackAsTheNetwork) {
  Graph source;
  testing::authorsAndPublications(source, kPapers);
  zbtest::ScratchDir dir;
  bibnet::writeTables(source, dir.path().string());

  // Ids are derived from an author's name or a publication's key, so the expected rows are put
  // together from tableId instead of fixed numbers.
  const std::string ann = std::to_string(bibnet::tableId("Ann")),
                    bob = std::to_string(bibnet::tableId("Bob")),
                    a2 = std::to_string(bibnet::tableId("a2"));
  // The header with its line end is 15 characters long; the order of the rows below it is left
  // open.
  EXPECT_EQ(contents(dir / "authors.csv").substr(0, 15), "id,name,papers\n");
  EXPECT_NE(contents(dir / "authors.csv").find(",\"Dee, \"\"the\"\" Second\",1\n"),
            std::string::npos);
  // Authors are numbered from 0 in the order the paper lists them: Bob before Ann in a2. The two
  // rows must also follow each other directly.
  EXPECT_NE(contents(dir / "authorships.csv")
                .find(a2 + "," + bob + ",0,2016\n" + a2 + "," + ann + ",1,2016\n"),
            std::string::npos);
  EXPECT_NE(contents(dir / "publications.csv").find(a2 + ",a2,,2016,3\n"), std::string::npos);

  Graph expected, read, again;
  bibnet::buildCoauthorship(source, expected);
  bibnet::readLinks(dir / "links.csv", read);
  bibnet::buildCoauthorship(read, again);                      // taken as a saved network
  ASSERT_EQ(again.numberOfNodes(), expected.numberOfNodes());  // Dee too, from authors.csv
  ASSERT_EQ(again.numberOfEdges(), expected.numberOfEdges());
  const auto* name = again.getProperty<StringProperty>("name");
  const auto* papers = again.getProperty<IntegerProperty>("papers");
  const auto* weight = again.getProperty<DoubleProperty>("weight");
  const auto* first = again.getProperty<IntegerProperty>("first year");
  const auto* last = again.getProperty<IntegerProperty>("last year");
  std::map<std::pair<std::string, std::string>, std::tuple<double, int, int>> links;
  for (edge e : again.edges()) {
    std::string a = name->getNodeValue(again.source(e)), b = name->getNodeValue(again.target(e));
    // Which end of a link is the source carries no meaning here, so the names are sorted to give
    // each pair one key.
    if (b < a) std::swap(a, b);
    links[{a, b}] = {weight->getEdgeValue(e), first->getEdgeValue(e), last->getEdgeValue(e)};
  }
  using L = std::tuple<double, int, int>;
  // Ann and Bob share a1 and a2. A missing pair would come back from the map as zeros and fail the
  // comparison.
  EXPECT_EQ(links[std::make_pair(std::string("Ann"), std::string("Bob"))], L(2, 2015, 2016));
  // They share a2 and a3. The year 0 of a3 adds to the weight but not to the span, so the first
  // year stays 2016.
  EXPECT_EQ(links[std::make_pair(std::string("Ann"), std::string("Cy"))], L(2, 2016, 2016));
  for (node n : again.nodes())
    if (name->getNodeValue(n) == "Ann") {
      EXPECT_EQ(papers->getNodeValue(n), 3);
    }
}

TEST(TablesTest, FaultsAreRefusedWithTheirPlace) {
  Graph authorsOnly;
  testing::authorsOnly(authorsOnly, kPapers);
  zbtest::ScratchDir dir;
  // Tables need publication nodes, which this graph lacks. That is a wrong argument, while a
  // broken file below is a runtime_error.
  EXPECT_THROW(bibnet::writeTables(authorsOnly, dir.path().string()), std::invalid_argument);

  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "links.csv:1:1: no header row"},
      {"src,weight\n", "links.csv:1:1: the header has no column \"dst\""},
      {"src,dst,weight\n1,2,3\n1,x,3\n", "links.csv:3:2: \"dst\" is not a 64-bit id"},
      {"src,dst,weight\n1,2,-1\n", "links.csv:2:3: \"weight\" must be a finite number"},
      {"src,dst,weight\n1,2,inf\n", "links.csv:2:3: \"weight\" is not a number"},
      {"src,dst,weight,first_year\n1,2,3,\n", "links.csv:2:4: \"first_year\" is not an integer"},
      {"src,dst,weight\n\"1,2,3\n", "links.csv:2:7: a quoted field is not closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // readLinks opens the file.
    std::ofstream(dir / "links.csv", std::ios::binary) << c.text;
    Graph g;
    try {
      bibnet::readLinks(dir / "links.csv", g);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      // The message is searched for, not compared whole, because the scratch folder's path may
      // stand before the file name.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace nrv
