// Tests of splitting author lists into names and parts.
#include "zelbibtex/author.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "zelbibtex/authorwords.h"
#include "zelbibtex/base.h"
#include "zelbibtex/value.h"

namespace zelbib {
namespace {

// Each author as first|von|last|jr, words joined by '_'; authors separated by " ; ".
std::string dump(const AuthorList& list) {
  std::string s;
  for (const Author& a : list) {
    // An author adds at least its three bars, so s is empty only before the first one. An empty
    // list therefore gives "", which differs from "|||" for an author without parts.
    if (!s.empty()) s += " ; ";
    s += a.firstJoin("_") + "|" + a.vonJoin("_") + "|" + a.lastJoin("_") + "|" + a.jrJoin("_");
  }
  return s;
}

// Without commas, the von part runs from the first lower-case word to the last one before the
// final word: "Jean de La Fontaine de Paris" has von "de La Fontaine de". The final word stays in
// the last name even in lower case, as in "John smith". With a comma the same holds for the words
// before it, so "della, Mia" has no von part.
TEST(AuthorTest, SplitsNamesInEachOrder) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"Arno B. Velt", "Arno_B.||Velt|"},
      {"Ludo van Berkel", "Ludo|van|Berkel|"},
      {"van Berkel, Ludo", "Ludo|van|Berkel|"},
      {"Marc de La Tour", "Marc|de|La_Tour|"},
      {"Hale, Jr., Owen", "Owen||Hale|Jr."},
      {"Smith and Jones", "||Smith| ; ||Jones|"},
      {"{Smith and Sons} and Doe", "||{Smith and Sons}| ; ||Doe|"},
      {"john smith", "|john|smith|"},
      {"John smith", "John||smith|"},
      {"Smith,", "||Smith|"},
      {", John", "John|||"},
      {"", ""},
      {"Velt", "||Velt|"},
      {"Jean de la Fontaine", "Jean|de_la|Fontaine|"},
      {"Jean de La Fontaine de Paris", "Jean|de_La_Fontaine_de|Paris|"},
      {"de la Fontaine, Jean", "Jean|de_la|Fontaine|"},
      {"Van der Berg, Jan", "Jan|Van_der|Berg|"},
      {"della, Mia", "Mia||della|"},
      {"von Hale, Sr., Owen Ray", "Owen_Ray|von|Hale|Sr."},
      {"Hale,, Owen", "Owen||Hale|"},
      // "and" separates only as the exact raw word; a stray one begins the next name.
      {"A AND B And C {and} D", "A_AND_B_And_C_{and}||D|"},
      {"and Smith", "|and|Smith|"},
      {"Smith and and Jones", "||Smith| ; |and|Jones|"},
      {"Smith and", "Smith||and|"},
      {"Smith,and Jones", "||Smith| ; ||Jones|"},
      // Commands and groups count as letters: \ss is lower case, a plain group is passed over.
      {"Hans \\ss mann", "Hans|\\ss|mann|"},
      {"Eva {van} der Berg", "Eva_{van}|der|Berg|"},
      {"Eva {von}der Berg", "Eva|{von}der|Berg|"},
      {"Eva {1}Der Berg", "Eva_{1}Der||Berg|"},
      {"\\'Emile Zola", "\\'Emile||Zola|"},
  };
  // One list serves all cases, so names left over from an earlier input would show up in the next
  // result.
  AuthorList list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    list.readFrom(c.input);
    EXPECT_EQ(dump(list), c.expected);
  }
}

// Outside braces a tie parts the words of a name as a blank does; inside braces, and as an
// accent command, it stays.
TEST(AuthorTest, TiesSeparateNameWords) {
  // Ties at the edges and in a row, as in "~Garey~ and M.~~ Garey", must not produce empty words.
  const std::pair<const char*, const char*> cases[] = {
      {"M.~Garey", "M.||Garey|"},
      {"Jean-Paul~Sartre", "Jean-Paul||Sartre|"},
      {"Garey, M.~R.", "M._R.||Garey|"},
      {"Ludo~van~Berkel", "Ludo|van|Berkel|"},
      {"~Garey~ and M.~~ Garey", "||Garey| ; M.||Garey|"},
      {"{M.~Garey}", "||{M.~Garey}|"},
      {"Jos\\~e Garey", "Jos\\~e||Garey|"},
  };
  AuthorList list;
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    list.readFrom(input);
    EXPECT_EQ(dump(list), expected);
    // The grammar's words split the same way.
    Text parsed;
    parsed.readFrom(input, ",");
    std::vector<detail::NameWord> words;
    detail::nameWordsOf(parsed, words);
    std::vector<detail::NameWord> direct;
    // The direct reader takes a pair of pointers and reports failure through its result, whereas
    // the parser throws.
    ASSERT_TRUE(detail::readNameWords(input, input + std::string(input).size(), direct));
    // Fatal on a mismatch, because the loop below indexes both vectors by the same i.
    ASSERT_EQ(words.size(), direct.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i].raw, direct[i].raw);
      EXPECT_EQ(words[i].wordCase, direct[i].wordCase);
    }
  }
}

// The case of a word shows in where it lands: upper case goes to the given names, lower case to
// the von part. "{\'E}va" is judged by the E inside the group. In "{{\'E}}va" the group does not
// begin with a command, so it is passed over and the v makes the word lower case.
TEST(AuthorTest, AccentedCapitalsBeginGivenNames) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // The rows with raw bytes show that a word beginning with a byte above 0x7F lands among the
  // given names whatever its letter: the last one starts with a lower-case e acute, in UTF-8.
  const Case cases[] = {
      {"{\\'E}va Nord", "{\\'E}va||Nord|"},
      {"{\\'e}tienne Nord", "|{\\'e}tienne|Nord|"},
      {"{\\\"O}rn {\\ss}ara Nord", "{\\\"O}rn|{\\ss}ara|Nord|"},
      {"{{\\'E}}va Nord", "|{{\\'E}}va|Nord|"},
      // Inside such a group only a special letter's command has a case; accents named by
      // letters are passed over, and nested groups looked into.
      {"{\\relax}Eva Nord", "{\\relax}Eva||Nord|"},
      {"{\\'{}}eva Nord", "|{\\'{}}eva|Nord|"},
      {"{\\v{S}}imon Kova{\\v{c}}", "{\\v{S}}imon||Kova{\\v{c}}|"},
      {"{\\v{s}}imon Nord", "|{\\v{s}}imon|Nord|"},
      {"{\\H{O}}d{\\'{\\i}}n Nord", "{\\H{O}}d{\\'{\\i}}n||Nord|"},
      {"{\\u{\\i}}on Nord", "|{\\u{\\i}}on|Nord|"},
      {"{\\O}rn {\\o}rsted Nord", "{\\O}rn|{\\o}rsted|Nord|"},
      {"{\\AE}sa {\\aa}se Nord", "{\\AE}sa|{\\aa}se|Nord|"},
      {"{\\sc Ivo} Nord", "{\\sc Ivo}||Nord|"},
      // Outside a group a command still judges by its name, as BibTeX does.
      {"\\v{S}imon Nord", "|\\v{S}imon|Nord|"},
      {"\xC3\x89mile Zola", "\xC3\x89mile||Zola|"},
      {"\xC9mile Zola", "\xC9mile||Zola|"},
      {"\x90mile Zola", "\x90mile||Zola|"},
      {"Zola, \xC3\x89mile", "\xC3\x89mile||Zola|"},
      {"\xC3\xA9mile de Zola", "\xC3\xA9mile|de|Zola|"},
  };
  AuthorList list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    list.readFrom(c.input);
    EXPECT_EQ(dump(list), c.expected);
  }
}

// The names are split one after another, so an error in the second leaves the first in the list
// and the third unread.
TEST(AuthorTest, ReportsTooManyCommasAndKeepsEarlierNames) {
  AuthorList list;
  try {
    list.readFrom("Doe, Jane and A, B, C, D and Roe");
    ADD_FAILURE() << "no error";
  } catch (const parsing_error& e) {
    EXPECT_EQ(std::string(e.what()), "more than 2 comas in name");
    EXPECT_TRUE(e.isInline());
  }
  EXPECT_EQ(dump(list), "Jane||Doe|");
  // Here the first name is the bad one, so nothing is kept, and Jane Doe from the call before is
  // gone as well.
  EXPECT_THROW(list.readFrom("A, B, C, D"), parsing_error);
  EXPECT_TRUE(list.empty());
}

// Unlike too many commas, text that cannot be parsed yields no names at all: "Doe and {Roe" loses
// Doe too.
TEST(AuthorTest, UnreadableTextLeavesTheListEmpty) {
  // nested(2) gives "{{x}}". A depth of 1000 is accepted and 1001 refused, so these tests pin the
  // limit from both sides.
  auto nested = [](std::size_t depth) {
    return std::string(depth, '{') + "x" + std::string(depth, '}');
  };
  AuthorList list;
  const std::string inputs[] = {
      "Doe and {Roe",          "Doe and Roe}", "   ", "a\x01", "Doe and " + nested(1001),
      std::string(100000, '{')};
  for (const std::string& input : inputs) {
    // Cut to 20 characters, since one input is 100000 braces long.
    SCOPED_TRACE(input.substr(0, 20));
    // Puts a name in first, so that an empty list afterwards proves it was cleared and not merely
    // left unfilled.
    list.readFrom("Old Name");
    EXPECT_THROW(list.readFrom(input.c_str()), parsing_error);
    EXPECT_TRUE(list.empty());
  }
  list.readFrom(("Eva " + nested(1000)).c_str());
  EXPECT_EQ(dump(list), "Eva||" + nested(1000) + "|");
}

TEST(AuthorTest, ReadingAgainReplacesTheNames) {
  AuthorList list;
  list.readFrom("Smith and Jones");
  list.readFrom("Doe");
  EXPECT_EQ(dump(list), "||Doe|");
  // A null pointer counts as no text: it empties the list and does not throw.
  list.readFrom(nullptr);
  EXPECT_TRUE(list.empty());
}

TEST(AuthorTest, AuthorPartsAndJoins) {
  Author a;
  EXPECT_TRUE(a.first().empty() && a.von().empty() && a.jr().empty() && a.last().empty());
  EXPECT_EQ(a.firstJoin(" "), "");
  a.pushFirst("Ludo");
  a.pushFirst("B.");
  a.pushVon("van");
  a.pushLast("Berkel");
  a.pushJr("Jr.");
  // Copied before the second last name is pushed, so the checks show that the copy does not follow
  // later changes to the original.
  const Author copy = a;
  a.pushLast("Two");
  EXPECT_EQ(copy.firstJoin(", "), "Ludo, B.");
  EXPECT_EQ(copy.vonJoin(" "), "van");
  EXPECT_EQ(copy.lastJoin(" "), "Berkel");
  EXPECT_EQ(copy.jrJoin(" "), "Jr.");
  EXPECT_EQ(a.lastJoin("-"), "Berkel-Two");
}

std::string dump(const std::vector<detail::NameWord>& words) {
  std::string s;
  for (const detail::NameWord& w : words) {
    // Read as unsigned char, since a signed 0xC9 would be negative, fail the range test and print
    // as a longer hex number. Printable ASCII stays as it is and other bytes appear like <C9>.
    for (unsigned char c : w.raw) {
      char hex[8];
      std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "<%02X>", c);
      s += hex;
    }
    s += "/" + std::to_string(w.wordCase) + " ";
  }
  return s;
}

// The words read straight from the bytes must be those of the parsed text, rendered and judged
// the same way, and the direct reader must give up wherever the grammar fails.
TEST(AuthorTest, DirectWordsMatchTheParsedText) {
  // The length is given because the alphabet holds a NUL, at which a plain C string would end. The
  // 26 takes in the literal's own terminator too, so the NUL, like the braces and the backslash,
  // is drawn with a weight of 2 in 26.
  const std::string alphabet("aZevoOs, \t\n\r{{}}\\\\'\"1\x00\x01\xC9~", 26);
  // A fixed seed repeats the same inputs on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(5101);
  std::uniform_int_distribution<std::size_t> length(0, 16);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  int failures = 0;
  // Stops after 5 failures, so that a broken reader does not flood the log with thousands of
  // inputs.
  for (int n = 0; n < 60000 && failures < 5; ++n) {
    std::string s;
    for (std::size_t i = length(random); i > 0; --i) s += alphabet[pick(random)];
    std::vector<detail::NameWord> direct;
    const bool read = detail::readNameWords(s.data(), s.data() + s.size(), direct);
    Text parsed;
    bool parses = true;
    try {
      parsed.readFrom(s, ",");
    } catch (const parsing_error&) {
      parses = false;
    }
    std::vector<detail::NameWord> expected;
    detail::nameWordsOf(parsed, expected);
    // Both sides must agree on whether the input is readable, and the words are compared only when
    // it is. If both fail, whatever words either left behind do not matter.
    if (read != parses || (read && dump(direct) != dump(expected))) {
      ++failures;
      // The input is wrapped as a single word so that dump prints its control and high bytes in
      // hex; the number after the slash there says nothing about the input.
      ADD_FAILURE() << "input " << dump({{s, detail::Undetermined}}) << "\n  parsed "
                    << (parses ? dump(expected) : "(fails)") << "\n  direct "
                    << (read ? dump(direct) : "(gives up)");
    }
  }
}

}  // namespace
}  // namespace zelbib
