// Tests of the in-place repair of Latin-1 and code page 850 letters to UTF-8.
#include "forceutf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row gives forceUtf8String some bytes and the bytes expected back, and a second test runs it
// over every single byte from 80 to FF. Together they fix which bytes are rewritten as two-byte
// UTF-8 and which are left alone.
struct RepairCase {
  const char* what;
  std::string input;
  std::string expected;
};

TEST(ForceUtf8StringTest, RepairsSingleByteLettersAndKeepsUtf8) {
  // Some literals are split after a hex escape because a following "A" or "a" would be read as
  // another hex digit. In the truncated case, F0 and 9F stay as they are and only 98 is converted,
  // to C3 BF.
  const RepairCase cases[] = {
      {"empty", "", ""},
      {"ASCII", "Knuth, D. {\\'E}", "Knuth, D. {\\'E}"},
      {"two-byte UTF-8", "Dupr\xC3\xA9 \xC3\x89mile", "Dupr\xC3\xA9 \xC3\x89mile"},
      {"three-byte UTF-8", "\xE2\x82\xAC \xE4\xB8\xAD", "\xE2\x82\xAC \xE4\xB8\xAD"},
      {"Latin-1 e acute", "\xE9", "\xC3\xA9"},
      {"code page 850 e acute", "\x82", "\xC3\xA9"},
      {"Latin-1 run", "\xE9\xE8\xE0\xFC", "\xC3\xA9\xC3\xA8\xC3\xA0\xC3\xBC"},
      {"Latin-1 inside a word", "Caf\xE9 cr\xE8me", "Caf\xC3\xA9 cr\xC3\xA8me"},
      {"lone C3 at the end", "ab\xC3", "ab\xC3"},
      {"C3 before ASCII",
       "\xC3"
       "A\xE9",
       "\xC3"
       "A\xC3\xA9"},
      {"C3 shields a table byte", "\xC3\xE9", "\xC3\xE9"},
      {"table byte starting a valid pair", "\xC9\xA9", "\xC9\xA9"},
      {"table byte starting a valid triple", "\xE9\x80\x80", "\xE9\x80\x80"},
      {"Latin-1 capital E acute", "\xC9mile", "\xC3\x89mile"},
      {"emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"mathematical letter", "x\xF0\x9D\x90\x80y", "x\xF0\x9D\x90\x80y"},
      {"four-byte with table bytes", "\xF1\x81\x84\xA4", "\xF1\x81\x84\xA4"},
      {"four-byte lead without its tail",
       "\xF1"
       "a",
       "\xC3\xB1"
       "a"},
      {"truncated four-byte", "\xF0\x9F\x98", "\xF0\x9F\xC3\xBF"},
      {"F5 is no lead byte", "\xF5\x80\x80\x80", "\xC3\xB5\x80\x80\x80"},
      {"code page 850 sharp s reads as Latin-1", "\xE1", "\xC3\xA1"},
      {"code page 850 c cedilla stays", "\x87", "\x87"},
      {"bytes in no column stay", "\x80\xA6\xC0\xD0\xF0", "\x80\xA6\xC0\xD0\xF0"},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The repair works in place, so it gets a copy of the constant input.
    std::string text = c.input;
    std::string& result = forceUtf8String(text);
    // The function must return its own argument, not a new string.
    EXPECT_EQ(&result, &text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(ForceUtf8StringTest, ConvertsEveryTableByte) {
  // Every source byte alone becomes C3 and a byte in 88..BF; nothing else grows.
  int converted = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string text(1, static_cast<char>(b));
    forceUtf8String(text);
    // A length of one means the byte was left alone; converted ones always take two.
    if (text.size() == 1) continue;
    SCOPED_TRACE(b);
    ++converted;
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xC3);
    EXPECT_GE(static_cast<unsigned char>(text[1]), 0x88);
    EXPECT_LE(static_cast<unsigned char>(text[1]), 0xBF);
  }
  // Of the 128 bytes tried, 60 are converted and 68 stay, so a change to the table shows up here.
  EXPECT_EQ(converted, 60);
}

}  // namespace
