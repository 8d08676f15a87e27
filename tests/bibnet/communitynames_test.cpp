// Community names: who is in each community, and what its papers are about.
#include "bibnet/communitynames.h"

#include <gtest/gtest.h>

#include "bibnet/coauthorship.h"
#include "network_fixture.h"

namespace nrv {
namespace {

TEST(CommunityNamesTest, TitleWordsAreReadAsTextWithoutStopWords) {
  struct Case {
    const char* title;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"The Drawing of {Graphs} and the drawing of trees", {"drawing", "graphs", "trees"}},
      {"{\\\"U}ber die Sch{\\\"o}nheit der Schrift", {"schönheit", "schrift"}},
      {"Les polices pour la typographie", {"polices", "typographie"}},
      {"A to Z", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(bibnet::titleWords(c.title), c.words) << c.title;
}

// Titles of ASCII alone take a shorter way; a letter outside it sends the rest the long way.
TEST(CommunityNamesTest, AsciiTitlesSplitAsTitlesWithOtherLetters) {
  for (const std::string title : {"Fast graph-drawing, in 3D! (Part II)", "THE Theory of ALL and",
                                  "x1y2z3 abc_def\ttt", "Drawing {Trees} drawing trees"}) {
    std::vector<std::string> words = bibnet::titleWords(title);
    words.push_back("café");
    EXPECT_EQ(bibnet::titleWords(title + " Café"), words) << title;
  }
}

TEST(CommunityNamesTest, NamedByTheirLeadingAuthorsAndTheirOwnWords) {
  const std::vector<testing::Paper> papers = {
      {"g1", 2001, {"Ann", "Bob"}}, {"g2", 2002, {"Ann", "Bob"}}, {"g3", 2003, {"Ann"}},
      {"f1", 2001, {"Cy", "Dee"}},  {"f2", 2002, {"Cy", "Dee"}},
  };
  const char* titles[] = {"Layout of large graphs", "Force layout of graphs",
                          "Graphs and layout methods", "Font design methods", "Font hinting"};
  Graph source, network;
  testing::authorsAndPublications(source, papers);
  auto* key = source.getProperty<StringProperty>("key");
  auto* title = source.getProperty<StringProperty>("title");
  for (node n : source.nodes())
    for (size_t k = 0; k < papers.size(); ++k)
      if (key->getNodeValue(n) == papers[k].key) title->setNodeValue(n, titles[k]);
  bibnet::AuthorPapers own;
  bibnet::buildCoauthorship(source, network, {}, own);
  auto* community = network.getProperty<IntegerProperty>("community");
  for (const char* who : {"Ann", "Bob"}) community->setNodeValue(testing::byName(network, who), 1);
  for (const char* who : {"Cy", "Dee"}) community->setNodeValue(testing::byName(network, who), 2);
  bibnet::nameCommunities(source, network, own);
  const auto* label = dynamic_cast<const StringProperty*>(network.getProperty("community label"));
  ASSERT_NE(label, nullptr);
  // A word of one paper only says little of a community of several.
  EXPECT_EQ(label->getNodeValue(testing::byName(network, "Bob")), "Ann, Bob: graphs, layout");
  EXPECT_EQ(label->getNodeValue(testing::byName(network, "Dee")), "Cy, Dee: font");
}

}  // namespace
}  // namespace nrv
