// Tests of author display names, identity keys and the folding of accented vowels.
#include "authoridentity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using importbibtex::displayName;
using importbibtex::foldAccentedVowels;
using importbibtex::identityKey;
using Names = std::vector<std::string>;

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
      {{}, {"Orlo"}, false, " Orlo", " Orlo"},
      {{}, {"Orlo"}, true, " Orlo", " Orlo"},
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
      {{"{\\'E}mile"}, {"Zola"}, false, "{\\'E}mile Zola", "{. Zola"},
  };
  for (const IdentityCase& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(displayName(c.first, c.last), c.display);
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
