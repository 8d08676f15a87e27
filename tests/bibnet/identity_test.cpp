// Pseudo-authors in the network, and the identity report's rows and flags.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bibnet/coauthorship.h"
#include "bibnet/identityreport.h"
#include "bibnet/pseudoauthors.h"
#include "network_fixture.h"

namespace nrv {
namespace {

using testing::byName;
using testing::Paper;

// Checks which names count as pseudo-authors, how buildCoauthorship leaves them out and counts
// them, and what writeIdentityReport prints. A pseudo-author is matched on the whole name,
// ignoring case and a leading blank, so "Anonymous Coward" and the empty name are not matched. The
// report tests first build a graph with the fixture, then call addIdentity to fill in the identity
// properties, which needs the nodes to exist already. The report is compared as one text, so the
// order of rows, the tabs and the wording of the check column are all fixed.
TEST(PseudoAuthorTest, WholeNamesInAnyCase) {
  for (const char* pseudo :
       {"Anonymous", "ANONYMOUS", "anon.", "Anon", "Unknown", "N. N.", "N.N.", "nn", " Anonymous"})
    EXPECT_TRUE(bibnet::isPseudoAuthor(pseudo)) << pseudo;
  for (const char* person : {"Anonymous Coward", "Anna Non", "N. Nakamura", "Nn Nguyen", "Nann", "",
                             "Unknown Pleasures Band"})
    EXPECT_FALSE(bibnet::isPseudoAuthor(person)) << person;
}

TEST(PseudoAuthorTest, LeftOutOfTheNetworkAndCountedUnlessKept) {
  const std::vector<Paper> papers = {
      {"p1", 2001, {"Ann", "Anonymous", "Bob"}},
      {"p2", 2002, {"Anonymous"}},
      {"p3", 2003, {"N. N.", "Ann", "Anonymous", "Anonymous"}},  // listed twice: one authorship
  };
  // Both graph forms must give the same network, although one holds papers as nodes and the other
  // only as edges between authors.
  for (bool publicationNodes : {true, false}) {
    SCOPED_TRACE(publicationNodes ? "authors and publications" : "authors");
    Graph source;
    if (publicationNodes)
      testing::authorsAndPublications(source, papers);
    else
      testing::authorsOnly(source, papers);
    Graph net;
    // Without pseudo-authors p1 leaves the pair Ann and Bob, p2 nobody and p3 only Ann: two nodes
    // and one edge. The authorships left out are one in p1, one in p2 and two in p3, where the
    // repeated name counts once. That makes 4, or 3 when p2 cannot be seen.
    const bibnet::CoauthorshipResult left = bibnet::buildCoauthorship(source, net);
    EXPECT_EQ(net.numberOfNodes(), 2u);
    EXPECT_EQ(net.numberOfEdges(), 1u);
    EXPECT_FALSE(byName(net, "Anonymous").isValid());
    // A single-author paper is seen only with publication nodes.
    EXPECT_EQ(left.pseudoAuthorships, publicationNodes ? 4u : 3u);

    Graph kept;
    bibnet::CoauthorshipOptions keep;
    // With the option set nothing is left out, so the count is 0 and the nodes are Ann, Bob,
    // "Anonymous" and "N. N.".
    keep.keepPseudoAuthors = true;
    EXPECT_EQ(bibnet::buildCoauthorship(source, kept, keep).pseudoAuthorships, 0u);
    EXPECT_EQ(kept.numberOfNodes(), 4u);
    EXPECT_TRUE(byName(kept, "Anonymous").isValid());
  }
}

// An "Authors & Publications" graph whose authors carry what the import gives them.
struct ReportAuthor {
  const char* name;  // as in the fixture's papers
  const char* key;
  const char* label;
  const char* family;
  // Each spelling ends in its number of uses in brackets, as in "Don Knuth (1)"; the report needs
  // that number when the graph has no publication nodes.
  std::vector<std::string> spellings;
};

// Overwrites the "viewLabel" the fixture set but leaves "name" alone, because byName finds the
// nodes by it. The function returns void since ASSERT_TRUE leaves it with a plain return; a failed
// lookup ends this function, not the test that called it.
void addIdentity(Graph& g, const std::vector<ReportAuthor>& authors) {
  auto* key = g.getProperty<StringProperty>("identity key");
  auto* label = g.getProperty<StringProperty>("viewLabel");
  auto* family = g.getProperty<StringProperty>("family name");
  auto* spellings = g.getProperty<StringVectorProperty>("spellings");
  for (const ReportAuthor& a : authors) {
    const node n = byName(g, a.name);
    ASSERT_TRUE(n.isValid()) << a.name;
    key->setNodeValue(n, a.key);
    label->setNodeValue(n, a.label);
    family->setNodeValue(n, a.family);
    spellings->setNodeValue(n, a.spellings);
  }
}

TEST(IdentityReportTest, FlagsSeveralPeopleAndOnePerson) {
  Graph g;
  // Only dk is on several papers, p1 to p3, so that row shows 3 papers and the others 1.
  testing::authorsAndPublications(g, {{"p1", 2000, {"dk", "dek", "smith"}},
                                      {"p2", 2001, {"dk", "hale"}},
                                      {"p3", 2002, {"dk", "ohale", "xerox1"}},
                                      {"p4", 2003, {"xerox2", "berkel", "vanberkel"}}});
  addIdentity(
      g,
      {
          // Under initials: two written-out first names in one node, and a node it fits.
          {"dk", "D. Knuth", "Donald Knuth", "Knuth", {"Donald Knuth (2)", "Don Knuth (1)"}},
          {"dek", "D. E. Knuth", "Donald E. Knuth", "Knuth", {"D. E. Knuth (1)"}},
          {"smith", "A. Smith", "Ann Smith", "Smith", {"Ann Smith (1)"}},
          // The jr words are no first names.
          {"hale", "O. Hale", "Owen Hale, Jr.", "Hale", {"Owen Hale, Jr. (1)"}},
          {"ohale", "O. K. Hale", "O. K. Hale", "Hale", {"O. K. Hale (1)"}},
          // One label, two families: flagged by the label alone.
          {"xerox1",
           " Xerox Corporation",
           "Xerox Corporation",
           "Xerox Corporation",
           {"Xerox Corporation (1)"}},
          {"xerox2",
           "X. Corporation",
           "Xerox Corporation",
           "Corporation",
           {"Xerox Corporation (1)"}},
          // The von words are part of the family: these do not meet.
          {"berkel", "L. Berkel", "Ludo Berkel", "Berkel", {"Ludo Berkel (1)"}},
          {"vanberkel", "L. van Berkel", "Ludo van Berkel", "van Berkel", {"Ludo van Berkel (1)"}},
      });
  std::ostringstream out;
  bibnet::writeIdentityReport(g, out);
  // Rows are expected by family name without regard to case, then by label: "van Berkel" comes
  // after "Smith" but before "Xerox Corporation", and "Donald E. Knuth" before "Donald Knuth". A
  // doubt that two nodes are one person appears on both rows, each naming the other's key. Keys
  // are printed unchanged, so the leading blank of " Xerox Corporation" shows as two blanks after
  // "with".
  EXPECT_EQ(out.str(),
            "key\tlabel\tpapers\tspellings\tcheck\n"
            "L. Berkel\tLudo Berkel\t1\tLudo Berkel (1)\t\n"
            "X. Corporation\tXerox Corporation\t1\tXerox Corporation (1)\t"
            "may be one person with  Xerox Corporation\n"
            "O. K. Hale\tO. K. Hale\t1\tO. K. Hale (1)\tmay be one person with O. Hale\n"
            "O. Hale\tOwen Hale, Jr.\t1\tOwen Hale, Jr. (1)\tmay be one person with O. K. Hale\n"
            "D. E. Knuth\tDonald E. Knuth\t1\tD. E. Knuth (1)\tmay be one person with D. Knuth\n"
            "D. Knuth\tDonald Knuth\t3\tDonald Knuth (2); Don Knuth (1)\t"
            "may be several people (Donald, Don); may be one person with D. E. Knuth\n"
            "A. Smith\tAnn Smith\t1\tAnn Smith (1)\t\n"
            "L. van Berkel\tLudo van Berkel\t1\tLudo van Berkel (1)\t\n"
            " Xerox Corporation\tXerox Corporation\t1\tXerox Corporation (1)\t"
            "may be one person with X. Corporation\n");
}

TEST(IdentityReportTest, AGraphOfCoauthorEdgesCountsPapersBySpellings) {
  Graph g;
  // The edges name just two papers for Al, p1 and p2. The expected 3 is the sum of the bracketed
  // numbers in the spellings, 2 + 1.
  testing::authorsOnly(g, {{"p1", 2000, {"a", "b"}}, {"p2", 2001, {"a", "b", "c"}}});
  // Al also wrote a paper alone, which no edge shows.
  addIdentity(g, {{"a", "A. A", "Al A", "A", {"Al A (2)", "A. A (1)"}},
                  {"b", "B. B", "Bo B", "B", {"Bo B (2)"}},
                  {"c", "C. C", "Cy C", "C", {"Cy C (1)"}}});
  std::ostringstream out;
  bibnet::writeIdentityReport(g, out);
  EXPECT_EQ(out.str(),
            "key\tlabel\tpapers\tspellings\tcheck\n"
            "A. A\tAl A\t3\tAl A (2); A. A (1)\t\nB. B\tBo B\t2\tBo B (2)\t\n"
            "C. C\tCy C\t1\tCy C (1)\t\n");
}

}  // namespace
}  // namespace nrv
