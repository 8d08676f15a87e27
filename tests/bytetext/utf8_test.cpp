// The strict and the lax UTF-8 checks, on the sequences where they part.
#include "bytetext/utf8.h"

#include <gtest/gtest.h>

namespace {

// Checks the length that the strict and the lax function report for the sequence at a given
// offset, where 0 means that no acceptable sequence starts there. Each case is tried at the start
// of a text and again after one other byte. The second test applies the same two rules to whole
// texts.
TEST(Utf8Test, StrictAndLaxSequenceLengths) {
  struct Case {
    const char* what;
    std::string bytes;
    // The two differ only in the last four cases, where lead and continuation bytes have the right
    // form but the code point is not allowed. Lax then still gives the full length.
    std::size_t strict, lax;
  };
  const Case cases[] = {
      {"ASCII", "a", 1, 1},
      {"NUL", std::string(1, '\0'), 1, 1},
      {"two bytes", "\xC3\xA9", 2, 2},
      {"three bytes", "\xE2\x82\xAC", 3, 3},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 4},
      {"highest code point", "\xF4\x8F\xBF\xBF", 4, 4},
      {"stray continuation", "\x80", 0, 0},
      {"C0 and C1 leads", "\xC0\xAF", 0, 0},
      {"lead past F4", "\xF5\x80\x80\x80", 0, 0},
      {"cut short", "\xE2\x82", 0, 0},
      {"continuation missing", "\xC3(", 0, 0},
      {"overlong three bytes", "\xE0\x80\xAF", 0, 3},
      {"encoded surrogate", "\xED\xA0\x80", 0, 3},
      {"overlong four bytes", "\xF0\x80\x80\xAF", 0, 4},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bytetext::sequenceLength(c.bytes, 0), c.strict);
    EXPECT_EQ(bytetext::laxSequenceLength(c.bytes, 0), c.lax);
    // A sequence is judged by its own bytes only, wherever it starts.
    const std::string shifted = "x" + c.bytes;
    EXPECT_EQ(bytetext::sequenceLength(shifted, 1), c.strict);
    EXPECT_EQ(bytetext::laxSequenceLength(shifted, 1), c.lax);
  }
}

TEST(Utf8Test, WholeTexts) {
  EXPECT_TRUE(bytetext::isUtf8(""));
  EXPECT_TRUE(bytetext::isUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_FALSE(bytetext::isUtf8("caf\xC3\xA9 \xE2\x82"));  // the last sequence cut short
  EXPECT_FALSE(bytetext::isUtf8("\xED\xA0\x80"));
  EXPECT_TRUE(bytetext::isLaxUtf8("\xED\xA0\x80 ok"));
  // E9 leads a three-byte sequence, and the text ends right after it, so even the lax check
  // refuses it.
  EXPECT_FALSE(bytetext::isLaxUtf8("ok \xE9"));
}

}  // namespace
