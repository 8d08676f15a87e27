// Publications read twice: which pairs are one paper, and which near-misses stay two.
#include "bibnet/duplicates.h"

#include <gtest/gtest.h>

#include <sstream>

#include "network_fixture.h"

namespace nrv {
namespace {

// The texts are plain pointers, so whatever they point to must outlive the entry.
struct Entry {
  const char* key;
  int year;
  std::vector<std::string> authors;
  const char* title;
  const char* doi;
  const char* pages;
};

// The keys left after merging, and the merges' reasons.
std::pair<std::vector<std::string>, std::vector<bibnet::DuplicateMerge>> merged(
    const std::vector<Entry>& entries, unsigned threads = 0) {
  std::vector<testing::Paper> papers;
  for (const Entry& e : entries) papers.push_back({e.key, e.year, e.authors});
  Graph g;
  testing::authorsAndPublications(g, papers);
  auto* key = g.getProperty<StringProperty>("key");
  // The fixture fills in only key, year and authors, so the other fields find their node by key.
  // Keys must differ between entries, or a later entry would overwrite the fields of an earlier
  // one.
  for (node n : g.nodes())
    for (const Entry& e : entries)
      if (key->getNodeValue(n) == e.key) {
        g.getProperty<StringProperty>("title")->setNodeValue(n, e.title);
        g.getProperty<StringProperty>("doi")->setNodeValue(n, e.doi);
        g.getProperty<StringProperty>("pages")->setNodeValue(n, e.pages);
      }
  // The merge changes g itself, so the keys that are left can be read only after it.
  std::vector<bibnet::DuplicateMerge> merges = bibnet::mergeDuplicatePublications(g, threads);
  std::vector<std::string> left;
  // Authors are nodes of the same graph, but have an empty key and are passed over.
  for (node n : g.nodes())
    if (!key->getNodeValue(n).empty()) left.push_back(key->getNodeValue(n));
  return {left, merges};
}

TEST(DuplicatesTest, OnePaperReadTwiceIsKeptOnce) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<std::string> left;
    bibnet::DuplicateMerge::Reason reason;
  };
  // The three DOI entries differ in title, year and author, so only the DOI can join them. In the
  // second case the titles agree once markup, capitals and punctuation are set aside, 1--3 and 1-3
  // are the same pages, and a different second author does not matter.
  const Case cases[] = {
      {"same DOI, written three ways",
       {{"a", 2001, {"Ann"}, "One", "10.1000/XYZ", ""},
        {"b", 2002, {"Bob"}, "Other", "https://doi.org/10.1000/xyz", ""},
        {"c", 2003, {"Cy"}, "Third", "doi:10.1000/xyz", ""}},
       {"a"},
       bibnet::DuplicateMerge::SameDoi},
      {"same title read as text, year and first author",
       {{"a", 2001, {"Ann", "Bob"}, "Caf{\\'e} {Notes}: a Study", "", "1--3"},
        {"b", 2001, {"Ann", "Cy"}, "caf\xc3\xa9 notes, a study", "", "1-3"}},
       {"a"},
       bibnet::DuplicateMerge::SameTitleYearAndFirstAuthor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto [left, merges] = merged(c.entries);
    EXPECT_EQ(left, c.left);
    // Each merge drops one publication: three entries with one left make two merges.
    ASSERT_EQ(merges.size(), c.entries.size() - c.left.size());
    for (const auto& m : merges) {
      // The publication read first is the one kept.
      EXPECT_EQ(m.keptKey, "a");
      EXPECT_EQ(m.reason, c.reason);
    }
  }
}

TEST(DuplicatesTest, NearMissesStayTwo) {
  // Each pair differs in one respect that is enough to keep it apart: pages, year, first author,
  // DOI, then title. The fourth pair shows that two different DOIs outweigh an equal title, year
  // and author.
  const std::vector<Entry> kinds[] = {
      {{"a", 2001, {"Ann"}, "Editorial", "", "1--3"},
       {"b", 2001, {"Ann"}, "Editorial", "", "77--78"}},
      {{"a", 2001, {"Ann"}, "Editorial", "", ""}, {"b", 2002, {"Ann"}, "Editorial", "", ""}},
      {{"a", 2001, {"Ann", "Bob"}, "Graphs", "", ""},
       {"b", 2001, {"Bob", "Ann"}, "Graphs", "", ""}},
      {{"a", 2001, {"Ann"}, "Graphs", "10.1/a", ""}, {"b", 2001, {"Ann"}, "Graphs", "10.1/b", ""}},
      {{"a", 2001, {"Ann"}, "Graphs I", "", ""}, {"b", 2001, {"Ann"}, "Graphs II", "", ""}},
  };
  for (const auto& entries : kinds) {
    SCOPED_TRACE(entries[1].title);
    EXPECT_EQ(merged(entries).first, (std::vector<std::string>{"a", "b"}));
  }
}

// Two papers of one title kept apart by their pages: a third read later joins the first of them it
// fits, in reading order.
TEST(DuplicatesTest, ALaterCopyJoinsTheFirstPaperOfItsTitleThatItFits) {
  // The pages of c conflict with a but match b, so it joins b. d has no pages to conflict with and
  // joins a, the first of the title. The 90 of e fits neither, so it stays.
  auto [left, merges] = merged({{"a", 2001, {"Ann"}, "Editorial", "", "1--3"},
                                {"b", 2001, {"Ann"}, "Editorial", "", "77--78"},
                                {"c", 2001, {"Ann"}, "Editorial", "", "77-78"},
                                {"d", 2001, {"Ann"}, "Editorial", "", ""},
                                {"e", 2001, {"Ann"}, "Editorial", "", "90"}});
  EXPECT_EQ(left, (std::vector<std::string>{"a", "b", "e"}));
  ASSERT_EQ(merges.size(), 2u);
  EXPECT_EQ(merges[0].keptKey + ">" + merges[0].droppedKey, "b>c");
  EXPECT_EQ(merges[1].keptKey + ">" + merges[1].droppedKey, "a>d");
}

// Titles of ASCII alone take a shorter way; a letter outside it sends the rest the long way.
TEST(DuplicatesTest, AsciiTitleKeysAreThoseOfTitlesWithOtherLetters) {
  for (const std::string title : {"Graph Drawing, 2nd Ed.", "A_B-c \\t d", "\\LaTeX{} for All",
                                  "{M}ixed {C}ASE 2001--2003"}) {
    // The key runs words together and drops the accent, so the added word must append exactly
    // "cafe" and leave the part before it unchanged.
    EXPECT_EQ(bibnet::titleKey(title + " Caf\u00e9"), bibnet::titleKey(title) + "cafe") << title;
  }
}

// Many copies of few titles, DOIs and pages, decided side by side: what one thread decides.
TEST(DuplicatesTest, TheMergesDoNotDependOnTheThreads) {
  const char* titles[] = {"Editorial", "Graphs", "On Graphs", "Caf{\\'e}", "Notes"};
  const char* dois[] = {"", "", "", "10.1/a", "10.1/b", "doi:10.1/A", "10.1/c"};
  const char* pages[] = {"", "", "1--3", "1-3", "77--78", "90"};
  const std::vector<std::string> authors[] = {{"Ann"}, {"Bob", "Ann"}, {"Cy"}};
  std::vector<std::string> keys;
  std::vector<Entry> entries;
  for (unsigned i = 0; i < 3000; ++i) {
    keys.push_back("k" + std::to_string(i));
    // The fields repeat together every 210 entries, the least common multiple of their cycles of
    // 3, 5, 7 and 6. At most 210 different publications are thus spread over 3000 entries, which
    // is why well over 2000 merges are expected.
    entries.push_back({nullptr, 2000 + int(i * 7 % 3), authors[i * 11 % 3], titles[i * 13 % 5],
                       dois[i * 17 % 7], pages[i * 19 % 6]});
  }
  // The keys are linked only now, because a growing vector moves its strings and would leave
  // earlier c_str() pointers dangling.
  for (unsigned i = 0; i < entries.size(); ++i) entries[i].key = keys[i].c_str();
  const auto [oneLeft, oneMerges] = merged(entries, 1);
  ASSERT_GT(oneMerges.size(), 2000u);
  for (unsigned threads : {2u, 8u}) {
    SCOPED_TRACE(threads);
    const auto [left, merges] = merged(entries, threads);
    EXPECT_EQ(left, oneLeft);
    ASSERT_EQ(merges.size(), oneMerges.size());
    // The merges are compared by position, so their order must not depend on the threads either.
    for (size_t k = 0; k < merges.size(); ++k) {
      EXPECT_EQ(merges[k].keptKey, oneMerges[k].keptKey);
      EXPECT_EQ(merges[k].droppedKey, oneMerges[k].droppedKey);
      EXPECT_EQ(merges[k].reason, oneMerges[k].reason);
    }
  }
}

TEST(DuplicatesTest, ReportListsEachMerge) {
  std::ostringstream out;
  bibnet::writeDuplicatesReport({{"a", "b", bibnet::DuplicateMerge::SameDoi}}, out);
  // A header line comes first, then one line per merge, with tabs between the fields.
  EXPECT_EQ(out.str(), "kept\tdropped\treason\na\tb\tsame DOI\n");
}

}  // namespace
}  // namespace nrv
