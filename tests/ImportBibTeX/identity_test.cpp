// Author identity in whole imports: the two matching rules, the thesaurus and its faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "import_test_support.h"
#include "scratchdir.h"

namespace {

using namespace importtest;
using Strings = std::vector<std::string>;
using nrv::node;

Strings sorted(Strings list) {
  std::sort(list.begin(), list.end());
  return list;
}

// A .bib file with one entry per author field, in order; a field starting with "Kevra: " is
// a laboratory note for the next entry, up to its line feed.
std::string writeBib(const zbtest::ScratchDir& dir, const Strings& fields) {
  const std::string path = dir / "authors.bib";
  std::ofstream out(path, std::ios::binary);
  int n = 0;
  for (const std::string& f : fields) {
    std::string field = f;
    if (field.compare(0, 7, "Kevra: ") == 0) {
      out << field.substr(0, field.find('\n') + 1);
      field = field.substr(field.find('\n') + 1);
    }
    out << "@misc{e" << n++ << ", author = {" << field << "}, year = 2000}\n";
  }
  return path;
}

std::string writeText(const zbtest::ScratchDir& dir, const std::string& name,
                      const std::string& text) {
  const std::string path = dir / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// "label: spelling (n), ..." of every author node, sorted.
Strings authorNodes(nrv::Graph& g) {
  Strings out;
  for (node n : g.nodes()) {
    if (!nodeValue<nrv::StringProperty>(g, "key", n).empty()) continue;
    std::string line = nodeValue<nrv::StringProperty>(g, "viewLabel", n) + ":";
    for (const std::string& s : nodeValue<nrv::StringVectorProperty>(g, "spellings", n))
      line += " " + s;
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AuthorIdentityImportTest, NodesUnderEachRule) {
  const struct {
    Strings fields;
    Strings initials, full;
  } cases[] = {
      // Written-out first names keep people apart; an initial fitting several stays alone.
      {{"Jinsu Kim", "Jeongsu Kim", "Jun-Sub Kim", "J. Kim"},
       {"Jinsu Kim: Jinsu Kim (1) Jeongsu Kim (1) Jun-Sub Kim (1) J. Kim (1)"},
       {"J. Kim: J. Kim (1)", "Jeongsu Kim: Jeongsu Kim (1)", "Jinsu Kim: Jinsu Kim (1)",
        "Jun-Sub Kim: Jun-Sub Kim (1)"}},
      {{"Adi Shamir", "Ariel Shamir and Adi Shamir"},
       {"Adi Shamir: Adi Shamir (2) Ariel Shamir (1)"},
       {"Adi Shamir: Adi Shamir (2)", "Ariel Shamir: Ariel Shamir (1)"}},
      // A name missing later names fits; the label is the fullest spelling.
      {{"Donald Knuth", "Knuth, Donald E.", "D. E. Knuth", "Donald Knuth"},
       {"Donald E. Knuth: Donald E. Knuth (1) D. E. Knuth (1)", "Donald Knuth: Donald Knuth (2)"},
       {"Donald E. Knuth: Donald Knuth (2) Donald E. Knuth (1) D. E. Knuth (1)"}},
      // Disagreeing middle initials make two people, and "Donald" alone fits both.
      {{"Donald E. Knuth", "Donald R. Knuth", "Donald Knuth"},
       {"Donald E. Knuth: Donald E. Knuth (1)", "Donald Knuth: Donald Knuth (1)",
        "Donald R. Knuth: Donald R. Knuth (1)"},
       {"Donald E. Knuth: Donald E. Knuth (1)", "Donald Knuth: Donald Knuth (1)",
        "Donald R. Knuth: Donald R. Knuth (1)"}},
      // Initials fit written-out names at any place, either way round; an initial of nobody
      // stays alone.
      {{"D. Ervin Knuth", "Donald E. Knuth", "R. Knuth"},
       {"D. Ervin Knuth: D. Ervin Knuth (1) Donald E. Knuth (1)", "R. Knuth: R. Knuth (1)"},
       {"Donald E. Knuth: D. Ervin Knuth (1) Donald E. Knuth (1)", "R. Knuth: R. Knuth (1)"}},
      // The von words belong to the family, braced or not, in either order.
      {{"C. G. van der Laan", "C. G. {van der Laan}", "Kees van der Laan", "Laan, C. G."},
       {"C. G. Laan: C. G. Laan (1)", "C. G. van der Laan: C. G. van der Laan (2)",
        "Kees van der Laan: Kees van der Laan (1)"},
       {"C. G. Laan: C. G. Laan (1)", "C. G. van der Laan: C. G. van der Laan (2)",
        "Kees van der Laan: Kees van der Laan (1)"}},
      {{"van Berkel, Ludo", "Ludo van Berkel", "Ludo Berkel", "Hale, Jr., Owen"},
       {"Ludo Berkel: Ludo Berkel (1)", "Ludo van Berkel: Ludo van Berkel (2)",
        "Owen Hale, Jr.: Owen Hale, Jr. (1)"},
       {"Ludo Berkel: Ludo Berkel (1)", "Ludo van Berkel: Ludo van Berkel (2)",
        "Owen Hale, Jr.: Owen Hale, Jr. (1)"}},
      // A laboratory member is keyed by the first initial under initials, by the same rule
      // as everyone under full names.
      {{"Kevra: 1\nArno B. Velt", "Arno B. Velt", "Velt, Arno"},
       {"Arno B. Velt: Arno B. Velt (1)", "Arno B. Velt: Arno B. Velt (1) Arno Velt (1)"},
       {"Arno B. Velt: Arno B. Velt (2) Arno Velt (1)"}},
      // Accents fold as in keys; et al. and others are nobody.
      {{"Jos\xC3\xA9 Dupr\xC3\xA9 and et al.", "Jose Dupre and others", "J. Dupre"},
       {"Jos\xC3\xA9 Dupr\xC3\xA9: Jos\xC3\xA9 Dupr\xC3\xA9 (1) Jose Dupre (1) J. Dupre (1)"},
       {"Jos\xC3\xA9 Dupr\xC3\xA9: Jos\xC3\xA9 Dupr\xC3\xA9 (1) Jose Dupre (1) J. Dupre (1)"}},
      // Without a first name: one person of the family to join, or none.
      {{"Knuth", "Donald Knuth", "{Anonymous}"},
       {"Anonymous: Anonymous (1)", "Donald Knuth: Donald Knuth (1)", "Knuth: Knuth (1)"},
       {"Anonymous: Anonymous (1)", "Donald Knuth: Knuth (1) Donald Knuth (1)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.front());
    zbtest::ScratchDir dir;
    const std::string bib = writeBib(dir, c.fields);
    for (bool full : {false, true}) {
      SCOPED_TRACE(full ? "full" : "initials");
      IdentitySettings identity;
      identity.fullNames = full;
      ImportRun run = runImport(bib, "Authors & Publications", nullptr, identity);
      ASSERT_TRUE(run.result) << run.progressError;
      EXPECT_EQ(authorNodes(*run.graph), sorted(full ? c.full : c.initials));
    }
  }
}

TEST(AuthorIdentityImportTest, ThesaurusMergesRenamesAndRemovesBeforeMatching) {
  zbtest::ScratchDir dir;
  const std::string bib =
      writeBib(dir, {"Don Knuth and Donald E. Knuth", "D. E. Knuth and Anonymous",
                     "Kim, J. and Jinsu Kim", "Jeongsu Kim and Anon."});
  // A display name merged into another, an identity key renamed (through a second row),
  // pseudo-authors removed; blank lines and a row that changes nothing pass.
  const std::string thesaurus = writeText(dir, "thesaurus.txt",
                                          "\xEF\xBB\xBFLabel\tReplace by\r\n"
                                          "Don Knuth\tDonald E. Knuth\r\n"
                                          "\n"
                                          "J. Kim\tKim, Jinsu\n"
                                          "Jinsu Kim\tJinsu Kim\n"
                                          "Anonymous\t\n"
                                          "Anon.\tAnonymous\n");
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full" : "initials");
    IdentitySettings identity{full, thesaurus};
    ImportRun run = runImport(bib, "Authors & Publications", nullptr, identity);
    ASSERT_TRUE(run.result) << run.progressError;
    nrv::Graph& g = *run.graph;
    // Under initials "J. Kim" is the key of both Kims, so both become Jinsu.
    const Strings kims =
        full ? Strings{"Jeongsu Kim: Jeongsu Kim (1)", "Jinsu Kim: J. Kim (1) Jinsu Kim (1)"}
             : Strings{"Jinsu Kim: J. Kim (1) Jinsu Kim (1) Jeongsu Kim (1)"};
    Strings expected = {"Donald E. Knuth: Don Knuth (1) Donald E. Knuth (1) D. E. Knuth (1)"};
    expected.insert(expected.end(), kims.begin(), kims.end());
    EXPECT_EQ(authorNodes(g), sorted(expected));
    // The publication keeps every name as written.
    EXPECT_EQ(nodeValue<nrv::StringVectorProperty>(g, "authors", only(g, "e1")),
              (Strings{"D. E. Knuth", "Anonymous"}));
    EXPECT_EQ(g.deg(only(g, "e3")), 1u);
  }
}

TEST(AuthorIdentityImportTest, ABadThesaurusIsALocatedErrorAndNothingIsImported) {
  zbtest::ScratchDir dir;
  const std::string bib = writeBib(dir, {"Ann Smith"});
  const struct {
    const char* text;  // nullptr: no file
    const char* error;
  } cases[] = {
      {nullptr, "missing.txt: cannot open the author thesaurus"},
      {"label\treplace by\nAnn Smith Ann Smyth\n", "thesaurus.txt:2: no tab"},
      {"name\treplacement\n", "thesaurus.txt:1: the header must be"},
      {"Ann Smith\tAnn Smyth\n", "thesaurus.txt:1: the header must be"},
      {"", "thesaurus.txt:1: the header \"label<TAB>replace by\" is missing"},
      {"label\treplace by\na\tb\tc\n", "thesaurus.txt:2: more than two columns"},
      {"label\treplace by\nA. Smith\tAnn Smith\nAnn Smith\tA. Smith\n",
       "thesaurus.txt:2: the replacements go round in a cycle: A. Smith -> Ann Smith -> A. Smith"},
      {"label\treplace by\nAnn Smith\tAnn Smyth\nAnn Smith\tAnne Smith\n",
       "thesaurus.txt:3: \"Ann Smith\" is already replaced on line 2"},
      {"label\treplace by\nAnn Smith\tAnn Smyth and Bob Jones\n",
       "thesaurus.txt:2: \"Ann Smyth and Bob Jones\" is not one name"},
      {"label\treplace by\nAnn Smith\tAnn {Smyth\n",
       "thesaurus.txt:2: \"Ann {Smyth\" is not a name"},
      {"label\treplace by\nRen\xE9"
       "e Nord\tRen\xC3\xA9"
       "e Nord\n",
       "thesaurus.txt:2:4: not UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string path =
        c.text == nullptr ? dir / "missing.txt" : writeText(dir, "thesaurus.txt", c.text);
    ImportRun run = runImport(bib, "Authors & Publications", nullptr, {false, path});
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.progressError.find(path.substr(0, path.rfind('/') + 1)), 0u) << run.progressError;
    EXPECT_NE(run.progressError.find(c.error), std::string::npos) << run.progressError;
    EXPECT_EQ(run.graph->numberOfNodes(), 0u);
  }
}

}  // namespace
