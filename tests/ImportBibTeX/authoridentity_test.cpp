// Tests of author display names, identity keys and the folding of accented vowels.
#include "authoridentity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelbibtex/author.h"

namespace {

using importbibtex::displayName;
using importbibtex::foldAccentedVowels;
using importbibtex::identityKey;
using importbibtex::ReadableWords;
using Names = std::vector<std::string>;

// Names as written in an author field, in UTF-8, Latin-1, code page 850 and TeX, with the label
// and the key of the one author each makes.
TEST(AuthorIdentityTest, NamesAsWrittenInAField) {
  const struct {
    const char* field;
    const char* display;
    const char* key;
  } cases[] = {
      // One accent command after another, braced or not, on capitals and small letters.
      {"Nord, Ren{\\`e}", "Renè Nord", "R. Nord"},
      {"{\\'E}va Nord", "Éva Nord", "É. Nord"},
      {"J{\\'e}r{\\^o}me Laurens", "Jérôme Laurens", "J. Laurens"},
      {"Hans M{\\\"{u}}ller", "Hans Müller", "H. Muller"},
      {"Jo{\\~a}o Nord", "João Nord", "J. Nord"},
      {"K\\=oji Sat\\=o", "Kōji Satō", "K. Satō"},
      {"{\\.Z}aneta Nord", "Żaneta Nord", "Ż. Nord"},
      {"Ion Gr\\u{a}u", "Ion Grău", "I. Grău"},
      {"{\\v{S}}imon Kova{\\v{c}}", "Šimon Kovač", "Š. Kovač"},
      {"Paul Erd\\H{o}s", "Paul Erdős", "P. Erdős"},
      {"Fran\\c{c}oise Nord", "Françoise Nord", "F. Nord"},
      {"Ewa W\\k{a}s", "Ewa Wąs", "E. Wąs"},
      {"Jan R\\r{u}{\\v{z}}i{\\v{c}}ka", "Jan Růžička", "J. Růžička"},
      {"Tr\\d{a}n Nord", "Trạn Nord", "T. Nord"},
      {"{\\b{T}}aha Nord", "Ṯaha Nord", "Ṯ. Nord"},
      // \i and \j, in braces or not; the dotless letters alone.
      {"Lu{\\'\\i}s Nord", "Luís Nord", "L. Nord"},
      {"Lo\\\"{\\i}c Y{\\i}lmaz", "Loïc Yılmaz", "L. Yılmaz"},
      {"Ma{\\^\\j}a A{\\j}a", "Maĵa Aȷa", "M. Aȷa"},
      // Special letters, with an empty argument or in braces.
      {"\\L{}ukasz Ma{\\l}ecki", "Łukasz Małecki", "Ł. Małecki"},
      {"J{\\o}rgen {\\O}rsted", "Jørgen Ørsted", "J. Ørsted"},
      {"Hans Stra\\ss{}er", "Hans Straßer", "H. Straßer"},
      {"{\\AE}sa L{\\ae}rk", "Æsa Lærk", "Æ. Lærk"},
      {"{\\OE}lle C{\\oe}ur", "Œlle Cœur", "Œ. Cœur"},
      {"{\\AA}sa Bj{\\aa}rne", "Åsa Bjårne", "Å. Bjarne"},
      // Letters written in UTF-8, Latin-1 and code page 850.
      {"Hans Müller", "Hans Müller", "H. Muller"},
      {"Hans M\xFCller", "Hans Müller", "H. Muller"},
      {"Ren\x82"
       "e Nord",
       "Renée Nord", "R. Nord"},
      {"\xC9mile Zola", "Émile Zola", "É. Zola"},
      // Groups of several letters, with or without first names.
      {"{Anonymous}", "Anonymous", " Anonymous"},
      {"{Xerox Corporation}", "Xerox Corporation", " Xerox Corporation"},
      {"Xerox Corporation", "Xerox Corporation", "X. Corporation"},
      {"{Van Gogh}, Vincent", "Vincent Van Gogh", "V. Van Gogh"},
      // Commands that are not accents: dropped before their argument, kept at the end of a word,
      // but for those that print a symbol or nothing.
      {"Jo \\textsc{Smith}", "Jo Smith", "J. Smith"},
      {"Jo Smith\\foo", "Jo Smith\\foo", "J. Smith\\foo"},
      {"Jo Smith\\relax", "Jo Smith", "J. Smith"},
      {"{Hill \\& Dale Press}", "Hill & Dale Press", " Hill & Dale Press"},
      // Pairs that have no composed letter lose the accent; plain names stay as they are.
      {"{\\'X}ena Nord", "Xena Nord", "X. Nord"},
      // The whole name: von words in the label and the key, jr words after a comma.
      {"Ludo van Berkel", "Ludo van Berkel", "L. van Berkel"},
      {"van Berkel, Ludo", "Ludo van Berkel", "L. van Berkel"},
      {"C. G. {van der Laan}", "C. G. van der Laan", "C. G. van der Laan"},
      {"C. G. van der Laan", "C. G. van der Laan", "C. G. van der Laan"},
      {"Marc de La Tour", "Marc de La Tour", "M. de La Tour"},
      {"Hale, Jr., Owen", "Owen Hale, Jr.", "O. Hale"},
      {"et, al.", "al. et", "a. et"},
  };
  Names first, von, last, jr, family;
  ReadableWords words;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    zelbib::AuthorList list;
    list.readFrom(c.field);
    ASSERT_EQ(list.size(), 1u);
    words.read(list[0].first(), first);
    words.read(list[0].von(), von);
    words.read(list[0].last(), last);
    words.read(list[0].jr(), jr);
    family = von;
    family.insert(family.end(), last.begin(), last.end());
    EXPECT_EQ(displayName(first, von, last, jr), c.display);
    EXPECT_EQ(identityKey(first, family, false), c.key);
  }
}

struct IdentityCase {
  Names first;
  Names last;
  bool member;
  std::string display;
  std::string key;
};

TEST(AuthorIdentityTest, DisplayNameAndKey) {
  const IdentityCase cases[] = {
      {{"John"}, {"Doe"}, false, "John Doe", "J. Doe"},
      {{"J."}, {"Doe"}, false, "J. Doe", "J. Doe"},
      {{"John", "Paul"}, {"Doe"}, false, "John Paul Doe", "J. P. Doe"},
      {{"John", "Ronald"}, {"Tolkien"}, true, "John Ronald Tolkien", "J. Tolkien"},
      {{"Marc"}, {"La", "Tour"}, false, "Marc La Tour", "M. La Tour"},
      // Without first names the label has no leading space, the key keeps its own.
      {{}, {"Orlo"}, false, "Orlo", " Orlo"},
      {{}, {"Orlo"}, true, "Orlo", " Orlo"},
      {{"al."}, {"et"}, false, "al. et", "a. et"},
      {{"Jean"}, {"Dupr\xC3\xA9"}, false, "Jean Dupr\xC3\xA9", "J. Dupre"},
      {{"Jean"}, {"Dupre"}, false, "Jean Dupre", "J. Dupre"},
      {{"Jean"}, {"Dupr\xE9"}, false, "Jean Dupr\xE9", "J. Dupr\xE9"},
      // Initials keep the whole first character, so these two stay apart.
      {{"\xC3\x89mile"}, {"Zola"}, false, "\xC3\x89mile Zola", "\xC3\x89. Zola"},
      {{"\xC3\x88ve"}, {"Zola"}, false, "\xC3\x88ve Zola", "\xC3\x88. Zola"},
      {{"\xC9mile"}, {"Zola"}, false, "\xC9mile Zola", "\xC9. Zola"},
      {{"\xE6\x9D\x8E\xE5\x9B\x9B"},
       {"Wang"},
       false,
       "\xE6\x9D\x8E\xE5\x9B\x9B Wang",
       "\xE6\x9D\x8E. Wang"},
      {{"\xF0\x9D\x90\x80x"}, {"Q"}, false, "\xF0\x9D\x90\x80x Q", "\xF0\x9D\x90\x80. Q"},
      {{"\xC3"
        "A"},
       {"Q"},
       false,
       "\xC3"
       "A Q",
       "\xC3. Q"},
      // A lower-case accented initial is folded like the rest of the key.
      {{"\xC3\xA9lo\xC3\xAFse"},
       {"M\xC3\xBCller"},
       true,
       "\xC3\xA9lo\xC3\xAFse M\xC3\xBCller",
       "e. Muller"},
  };
  for (const IdentityCase& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(displayName(c.first, {}, c.last), c.display);
    EXPECT_EQ(identityKey(c.first, c.last, c.member), c.key);
  }
}

TEST(AuthorIdentityTest, FoldsOnlyLowerCaseUtf8Vowels) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xC3\xA0\xC3\xA5\xC3\xA8\xC3\xAB\xC3\xAC\xC3\xAF", "aaeeii"},
      {"\xC3\xB2\xC3\xB6\xC3\xB8\xC3\xB9\xC3\xBC\xC3\xBD\xC3\xBF", "ooouuyy"},
      // ae, c cedilla, n tilde, division sign, thorn, capitals: kept.
      {"\xC3\xA6\xC3\xA7\xC3\xB1\xC3\xB7\xC3\xBE\xC3\x89\xC3\x9C",
       "\xC3\xA6\xC3\xA7\xC3\xB1\xC3\xB7\xC3\xBE\xC3\x89\xC3\x9C"},
      {"x\xC3", "x\xC3"},
      {"\xC3\xC3\xA9",
       "\xC3"
       "e"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    std::string key = input;
    foldAccentedVowels(key);
    EXPECT_EQ(key, expected);
  }
}

}  // namespace
