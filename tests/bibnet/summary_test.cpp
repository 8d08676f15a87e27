// The summary of a network and what the map of a large one leaves out, on a network counted by
// hand.
#include "bibnet/summary.h"

#include <gtest/gtest.h>

#include <sstream>

#include "bibnet/coauthorship.h"
#include "bibnet/filters.h"
#include "bibnet/maplimit.h"
#include "network_fixture.h"

namespace nrv {
namespace {

using testing::Paper;
using Rows = std::vector<std::vector<std::string>>;

// Two groups and a loner: {Ann, Bob, Cy} with Ann-Bob on three papers, {Dee, Eve}, and Fay alone
// on two.
const std::vector<Paper> kPapers = {
    {"a1", 2000, {"Ann", "Bob", "Cy"}}, {"a2", 2001, {"Ann", "Bob"}}, {"a3", 2002, {"Ann", "Bob"}},
    {"d1", 2003, {"Dee", "Eve"}},       {"f1", 2004, {"Fay"}},        {"f2", 2005, {"Fay"}},
};

// Builds the network anew from kPapers for each instance, so a test may filter, label or cut its
// copy without touching another test. The default filters stand for the whole network.
struct Made {
  Graph source, network;
  bibnet::AuthorPapers papers;
  explicit Made(const bibnet::NetworkFilters& filters = {}) {
    testing::authorsAndPublications(source, kPapers);
    // Fills papers along with the network. The filter below isn't handed papers, so papers still
    // covers all six authors when the network holds fewer.
    bibnet::buildCoauthorship(source, network, {}, papers);
    bibnet::applyFilters(network, filters);
  }
};

TEST(SummaryTest, FiguresOfTheWholeNetwork) {
  Made m;
  const auto sections = bibnet::networkSummary(m.network, m.papers);
  ASSERT_EQ(sections.size(), 2u);  // no communities
  EXPECT_EQ(sections[0].heading, "Summary");
  EXPECT_EQ(sections[0].columns, (std::vector<std::string>{"Summary", "Value"}));
  // Authorships add up the author lists, 3+2+2+2+1+1 = 11. The index leaves out Fay's two solo
  // papers: 9 authorships over 4 papers is 2.25. Each link gives two authors a co-author, so the
  // mean is 2*4/6 = 1.33.
  EXPECT_EQ(sections[0].rows,
            (Rows{{"Publications", "6"},
                  {"Authors", "6"},
                  {"Authorships", "11"},
                  {"Single-author papers", "2 (33.3%)"},
                  {"Collaboration index (authors per multi-author paper)", "2.25"},
                  {"Links", "4"},
                  {"Mean co-authors", "1.33"},
                  {"Components", "3"},
                  {"Largest component", "3 authors (50.0%)"}}));
  EXPECT_EQ(sections[1].columns, (std::vector<std::string>{"Author", "Papers"}));
  // Sorted by papers, highest first, so Fay with 2 comes before Cy, Dee and Eve with 1 each.
  EXPECT_EQ(
      sections[1].rows,
      (Rows{{"Ann", "3"}, {"Bob", "3"}, {"Fay", "2"}, {"Cy", "1"}, {"Dee", "1"}, {"Eve", "1"}}));
}

// After a filter the figures are those of the authors left; a paper keeps its number of authors.
TEST(SummaryTest, FiguresAfterAFilter) {
  bibnet::NetworkFilters f;
  // Drops Cy, Dee and Eve, who have one paper each, and leaves Ann, Bob and Fay.
  f.minPapers = 2;
  Made m(f);
  const auto sections = bibnet::networkSummary(m.network, m.papers);
  // d1 loses both its authors and is no longer counted, which leaves 5 publications. Authorships
  // count only the authors left, 3+3+2 = 8, but a1 still enters the index with three authors:
  // (3+2+2)/3 = 2.33.
  EXPECT_EQ(sections[0].rows,
            (Rows{{"Publications", "5"},
                  {"Authors", "3"},
                  {"Authorships", "8"},
                  {"Single-author papers", "2 (40.0%)"},
                  {"Collaboration index (authors per multi-author paper)", "2.33"},
                  {"Links", "1"},
                  {"Mean co-authors", "0.67"},
                  {"Components", "2"},
                  {"Largest component", "2 authors (66.7%)"}}));
}

// Communities by number with their names, authors and distinct papers; a saved network, whose
// publications are gone, gets the figures it can give.
TEST(SummaryTest, CommunitiesAndSavedNetworks) {
  Made m;
  auto* community = m.network.getProperty<IntegerProperty>("community");
  auto* label = m.network.getProperty<StringProperty>("community label");
  for (const char* who : {"Ann", "Bob", "Cy", "Dee", "Eve"}) {
    const node n = testing::byName(m.network, who);
    // True for the names that sort before Dee, so Ann, Bob and Cy go to community 1, Dee and Eve
    // to 2. Fay is given no community and must not turn up in the rows below.
    const bool first = std::string("Dee") > who && std::string(who) != "Eve";
    community->setNodeValue(n, first ? 1 : 2);
    label->setNodeValue(n, first ? "Ann, Bob: one" : "Dee, Eve: two");
  }
  auto sections = bibnet::networkSummary(m.network, m.papers);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[2].heading, "Communities");
  EXPECT_EQ(sections[2].columns,
            (std::vector<std::string>{"Community", "Name", "Authors", "Papers"}));
  // Ann, Bob and Cy have 7 authorships between them but only 3 distinct papers, so a paper shared
  // within a community counts once.
  EXPECT_EQ(sections[2].rows,
            (Rows{{"1", "Ann, Bob: one", "3", "3"}, {"2", "Dee, Eve: two", "2", "1"}}));

  // With no papers given, the rows that need them go, as does the Papers column of the
  // communities. Authorships stays at 11, so it has to come from the network itself.
  sections = bibnet::networkSummary(m.network, bibnet::AuthorPapers());
  EXPECT_EQ(sections[0].rows, (Rows{{"Authors", "6"},
                                    {"Authorships", "11"},
                                    {"Links", "4"},
                                    {"Mean co-authors", "1.33"},
                                    {"Components", "3"},
                                    {"Largest component", "3 authors (50.0%)"}}));
  EXPECT_EQ(sections[2].rows, (Rows{{"1", "Ann, Bob: one", "3"}, {"2", "Dee, Eve: two", "2"}}));
}

TEST(SummaryTest, TabSeparatedSections) {
  const std::vector<DrawingView::Table> sections = {
      {"Summary", {"Summary", "Value"}, {{"Authors", "1,942"}}},
      {"Communities", {"Community", "Name"}, {{"1", "tabs\tand\nbreaks"}}},
  };
  std::ostringstream out;
  bibnet::writeSummary(sections, out);
  // Headings are not written; a blank line parts the sections. A tab or line break inside a cell
  // becomes a space, as it would otherwise split the row.
  EXPECT_EQ(out.str(), "Summary\tValue\nAuthors\t1,942\n\nCommunity\tName\n1\ttabs and breaks\n");
}

TEST(MapLimitTest, WhatTheMapKeeps) {
  struct Case {
    const char* what;
    bibnet::MapLimit limit;
    std::vector<std::string> authors;
    size_t links;
    std::string notice;
  };
  // Limits are {authors, links}. {6, 4} is met exactly and cuts nothing, and 0 authors turns off
  // the link limit of 1 too. {6, 2} has room for all authors, yet 4 links are too many, so the map
  // falls back to the largest component and then trims its 3 links to 2.
  const Case cases[] = {
      {"under the limit", {6, 4}, {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay"}, 4, ""},
      {"no limit", {0, 1}, {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay"}, 4, ""},
      {"top authors, ties by node id",
       {2, 4},
       {"Ann", "Bob"},
       1,
       "Only the 2 authors with most papers of the largest component are shown; 4 authors and 3 "
       "links are left out."},
      {"the largest component is small enough",
       {5, 4},
       {"Ann", "Bob", "Cy"},
       3,
       "Only the largest component (3 authors) is shown; 3 authors and 1 link are left out."},
      {"too many links",
       {6, 2},
       {"Ann", "Bob", "Cy"},
       2,
       "Only the largest component (3 authors), with its 2 heaviest links, is shown; 3 authors "
       "and 2 links are left out."},
      {"one author",
       {1, 4},
       {"Ann"},
       0,
       "Only the 1 author with most papers of the largest component is shown; 5 authors and 4 "
       "links are left out."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // limitForMap changes the network in place, so each case needs a fresh one.
    Made m;
    // Looked up before the cut, so that the check further down compares the old id with the
    // network that is left.
    const node ann = testing::byName(m.network, "Ann");
    EXPECT_EQ(bibnet::limitForMap(m.network, c.limit), c.notice);
    std::vector<std::string> kept;
    const auto* name = dynamic_cast<const StringProperty*>(m.network.getProperty("name"));
    for (node n : m.network.nodes()) kept.push_back(name->getNodeValue(n));
    EXPECT_EQ(kept, c.authors);
    EXPECT_EQ(m.network.numberOfEdges(), c.links);
    EXPECT_TRUE(m.network.isElement(ann));  // ids kept, so that a view by id still fits
    // The heaviest link first, then the lower edge id.
    const node cy = testing::byName(m.network, "Cy");
    // Only the case with too many links keeps two. Ann-Bob is the heaviest; Ann-Cy and Bob-Cy tie
    // on the single paper a1, and the lower edge id decides for Ann-Cy.
    if (c.links == 2) {
      EXPECT_TRUE(m.network.isElement(testing::between(m.network, ann, cy)));
    }
  }
}

}  // namespace
}  // namespace nrv
