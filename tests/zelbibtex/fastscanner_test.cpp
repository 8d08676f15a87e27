// The reader's scanner base: tokens recycled by the lexer that made them.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bibcommandlexer.hpp"
#include "zelbibtex/blockinput.h"

namespace {

// A field list without delimiters: tokens NAME, EQUAL, NAME, COMA over and over.
std::string fieldList(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += "name" + std::to_string(i) + " = v" + std::to_string(i) + ", ";
  return text;
}

// What a token says, copied at once.
std::string describe(const antlr::RefToken& t) {
  return std::to_string(t->getType()) + " " + t->getText() + " " + std::to_string(t->getLine()) +
         ":" + std::to_string(t->getColumn());
}

TEST(FastScannerTest, TokensStillHeldKeepWhatTheySay) {
  const std::string text = fieldList(3000);
  std::vector<std::string> expected;
  {
    std::istringstream in(text);
    zelbib::BlockInputBuffer input(in);
    bibcommandlexer lexer(input);
    for (int i = 0; i < 12000; ++i) expected.push_back(describe(lexer.nextToken()));
  }
  std::istringstream in(text);
  zelbib::BlockInputBuffer input(in);
  bibcommandlexer lexer(input);
  std::vector<std::pair<int, antlr::RefToken>> kept;
  for (int i = 0; i < 12000; ++i) {
    antlr::RefToken t = lexer.nextToken();
    if (i % 997 == 0) kept.emplace_back(i, t);
  }
  ASSERT_EQ(kept.size(), 13u);
  EXPECT_EQ(expected[6], "14 v1 1:21");
  for (const auto& k : kept) {
    SCOPED_TRACE(k.first);
    EXPECT_EQ(describe(k.second), expected[static_cast<size_t>(k.first)]);
  }
}

TEST(FastScannerTest, DroppedTokensAreMadeAgain) {
  // A reader that holds the last few tokens, as the parsers' token window does.
  for (size_t held : {0, 1, 8, 40}) {
    SCOPED_TRACE(held);
    std::istringstream in(fieldList(3000));
    zelbib::BlockInputBuffer input(in);
    bibcommandlexer lexer(input);
    std::vector<antlr::RefToken> last(held + 1);
    std::set<const antlr::Token*> objects;
    for (size_t i = 0; i < 12000; ++i) {
      antlr::RefToken t = lexer.nextToken();
      ASSERT_NE(t->getType(), antlr::Token::EOF_TYPE);
      objects.insert(t.get());
      last[i % last.size()] = t;
    }
    // Beside those held, the lexer's own last token is still held when the next one is made;
    // while the list fills, some more are made.
    EXPECT_LE(objects.size(), 2 * held + 3);
  }
}

}  // namespace
