// Community names: who is in each community, and what its papers are about.
#include "bibnet/communitynames.h"

#include <gtest/gtest.h>

#include "bibnet/coauthorship.h"
#include "network_fixture.h"
#include "norvane/graph/lookup.h"

namespace nrv {
namespace {

TEST(CommunityNamesTest, TitleWordsAreReadAsTextWithoutStopWords) {
  struct Case {
    const char* title;
    std::vector<std::string> words;
  };
  // Words come out in lower case, with braces dropped and TeX accents turned into letters.
  // "Drawing" appears twice in the first title but is listed once. Stop words of English, German
  // and French are left out, and a title may yield no words at all.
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

// Titles without commands and braces are split as they stand; the empty group sends the same
// title the way through TeX reading, which must find the same words.
TEST(CommunityNamesTest, TitlesWithoutMarkupSplitAsReadTitles) {
  for (const std::string title :
       {"Graphs -- drawing --- trees", "Non~local cut~sets", "\"Uber \"a graphs'' and ``trees''",
        "Math $x^2_i$ and $$kernels$$ here", "?`Que pasa? !`Ole!", "100% & #1 costs",
        "caf\xC3\xA9 na\xC3\xAFve \xC3\x9C"
        "ber",
        "Latin \xE9t\xE9 text", "tab\tline\nfeed\rend", "a-b_c.d,e;f:g/h|i@j",
        "  spaced   out  words  "}) {
    EXPECT_EQ(bibnet::titleWords(title), bibnet::titleWords(title + " {}")) << title;
  }
}

TEST(CommunityNamesTest, NamedByTheirLeadingAuthorsAndTheirOwnWords) {
  const std::vector<testing::Paper> papers = {
      {"g1", 2001, {"Ann", "Bob"}}, {"g2", 2002, {"Ann", "Bob"}}, {"g3", 2003, {"Ann"}},
      {"f1", 2001, {"Cy", "Dee"}},  {"f2", 2002, {"Cy", "Dee"}},
  };
  const char* titles[] = {"Layout of large graphs", "Force layout of graphs",
                          "Graphs and layout methods", "Font design methods", "Font hinting"};
  Graph network;
  bibnet::AuthorPapers own;
  {
    // The names are found once the bibliography is gone: the command line frees it early.
    Graph source;
    testing::authorsAndPublications(source, papers);
    auto* key = source.getProperty<StringProperty>("key");
    auto* title = source.getProperty<StringProperty>("title");
    for (node n : source.nodes())
      for (size_t k = 0; k < papers.size(); ++k)
        if (key->getNodeValue(n) == papers[k].key) title->setNodeValue(n, titles[k]);
    bibnet::buildCoauthorship(source, network, {}, own);
  }
  auto* community = network.getProperty<IntegerProperty>("community");
  for (const char* who : {"Ann", "Bob"}) community->setNodeValue(testing::byName(network, who), 1);
  for (const char* who : {"Cy", "Dee"}) community->setNodeValue(testing::byName(network, who), 2);
  bibnet::nameCommunities(network, own);
  const auto* label = dynamic_cast<const StringProperty*>(network.getProperty("community label"));
  ASSERT_NE(label, nullptr);
  // A word of one paper only says little of a community of several.
  EXPECT_EQ(label->getNodeValue(testing::byName(network, "Bob")), "Ann, Bob: graphs, layout");
  EXPECT_EQ(label->getNodeValue(testing::byName(network, "Dee")), "Cy, Dee: font");
}

// Many communities over many titles, with words shared unevenly among them: names do not depend
// on the number of threads that read the titles and name the communities, nor on the words
// being read ahead, beside other work.
TEST(CommunityNamesTest, SameNamesOnAnyNumberOfThreads) {
  const char* vocabulary[] = {"graph",  "layout", "font",     "kernel", "proof",  "query",
                              "sensor", "vision", "speech",   "robot",  "market", "protein",
                              "cache",  "cipher", "compiler", "ocean",  "galaxy", "\\'etude"};
  const size_t words = sizeof vocabulary / sizeof *vocabulary;
  std::vector<testing::Paper> papers;
  std::vector<std::string> titles;
  for (unsigned p = 0; p < 3000; ++p) {
    const unsigned a = p % 900;
    papers.push_back({"p" + std::to_string(p),
                      2000,
                      {"A" + std::to_string(a), "A" + std::to_string((a + 1) % 900)}});
    titles.push_back(std::string(vocabulary[p % words]) + " " + vocabulary[(p / 7 + a) % words] +
                     " " + vocabulary[(p * p) % words]);
  }
  std::vector<std::string> names[3];
  for (unsigned run = 0; run < 3; ++run) {
    Graph source, network;
    testing::authorsAndPublications(source, papers);
    auto* key = source.getProperty<StringProperty>("key");
    auto* title = source.getProperty<StringProperty>("title");
    for (node n : source.nodes())
      if (!key->getNodeValue(n).empty())
        title->setNodeValue(n, titles[std::stoul(key->getNodeValue(n).substr(1))]);
    bibnet::AuthorPapers own;
    bibnet::buildCoauthorship(source, network, {}, own);
    auto* community = network.getProperty<IntegerProperty>("community");
    for (node n : network.nodes()) community->setNodeValue(n, 1 + static_cast<int>(n.id / 3));
    if (run < 2) {
      bibnet::nameCommunities(network, own, run == 0 ? 1 : 8);
    } else {
      bibnet::TitleWordsAside ahead(own, 3);
      bibnet::nameCommunities(network, own, 5, &ahead);
    }
    const auto* label = findProperty<StringProperty>(network, "community label");
    ASSERT_NE(label, nullptr);
    for (node n : network.nodes()) names[run].push_back(label->getNodeValue(n));
  }
  EXPECT_EQ(names[0], names[1]);
  EXPECT_EQ(names[0], names[2]);
  EXPECT_NE(names[0].front().find(": "), std::string::npos) << names[0].front();
}

}  // namespace
}  // namespace nrv
