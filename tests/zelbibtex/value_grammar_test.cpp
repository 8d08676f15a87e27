// Tests of the generated value recognisers, driven directly.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "text_dump.h"
#include "valuelexer.hpp"
#include "valueparser.hpp"
#include "zelbibtex/base.h"
#include "zelbibtex/value.h"

namespace zelbib {
namespace {

// Text::readFrom as the recognisers alone do it, over a string stream.
void readWithGrammar(Text& t, const std::string& s, const std::string& split) {
  t.clear();
  // Empty input leaves an empty text without running the recognisers.
  if (s.empty()) return;
  std::istringstream in(s);
  valuelexer lexer(in);
  lexer.setFilename("zelbib::Text::readFrom");
  valueparser parser(lexer);
  parser.setFilename("zelbib::Text::readFrom");
  parser.setText(&t);
  // Outside the try block, and the catch takes only ANTLR exceptions, so a std::invalid_argument
  // for a bad split word would reach the caller unchanged.
  if (!split.empty()) parser.setSplitWord(split);
  try {
    parser.parse();
  } catch (const antlr::ANTLRException& e) {
    throw parsing_error(e.toString());
  }
}

// What a read leaves: the words, then the failure if any.
template <typename Read>
std::string outcome(Read read, const std::string& s, const std::string& split) {
  // Declared outside the try block so that the words read before a failure can still be dumped.
  Text t;
  std::string failure;
  try {
    read(t, s, split);
  } catch (const parsing_error& e) {
    failure = std::string(" parsing_error: ") + e.what();
  } catch (const std::invalid_argument& e) {
    failure = std::string(" invalid_argument: ") + e.what();
  }
  return dump(t) + failure;
}

std::string printable(const std::string& s) {
  std::string out;
  // The unsigned type matters for bytes from 0x80: a negative char would be widened and printed as
  // FFFFFFC9 instead of C9.
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

TEST(ValueGrammarTest, TokenVocabulary) {
  std::istringstream in("x");
  valuelexer lexer(in);
  valueparser parser(lexer);
  EXPECT_EQ(parser.getNumTokens(), 9);
  const char* const names[] = {"<0>",    "EOF",    "<2>",  "NULL_TREE_LOOKAHEAD", "WS", "LETTER",
                               "LBRACE", "RBRACE", "TOKEN"};
  // Numbers 0 and 2 have no token name, so the table shows them as "<0>" and "<2>".
  for (int i = 0; i < 9; ++i) EXPECT_STREQ(parser.getTokenName(i), names[i]);
  EXPECT_EQ(valueparserTokenTypes::EOF_, 1);
  EXPECT_EQ(valueparserTokenTypes::WS, 4);
  EXPECT_EQ(valueparserTokenTypes::LETTER, 5);
  EXPECT_EQ(valueparserTokenTypes::LBRACE, 6);
  EXPECT_EQ(valueparserTokenTypes::RBRACE, 7);
  EXPECT_EQ(valueparserTokenTypes::TOKEN, 8);
  EXPECT_TRUE(lexer.getCaseSensitiveLiterals());
}

TEST(ValueGrammarTest, LexerKeepsTextAndCase) {
  std::istringstream in("\\AE{\\'e}  \r\n\\\\\xC9}\\");
  valuelexer lexer(in);
  std::string tokens;
  for (antlr::RefToken t = lexer.nextToken(); t->getType() != antlr::Token::EOF_TYPE;
       t = lexer.nextToken())
    tokens += std::to_string(t->getType()) + ":" + printable(t->getText()) + " ";
  EXPECT_EQ(tokens, "8:AE 6:{ 8:' 5:e 7:} 4:  <0D><0A> 8:\\ 5:<C9> 7:} 5:\\ ");
  EXPECT_EQ(lexer.getLine(), 2);
}

TEST(ValueGrammarTest, RecognisersLimitNesting) {
  Text t;
  const std::string deep = std::string(1000, '{') + "x" + std::string(1000, '}');
  readWithGrammar(t, deep, ",");
  EXPECT_EQ(t.content(Raw), deep);
  // One more pair makes 1001 levels. The error lies at column 1001, on the first brace over the
  // limit, and nothing is dumped before the message.
  EXPECT_EQ(outcome(readWithGrammar, "{" + deep + "}", ","),
            " parsing_error: zelbib::Text::readFrom:1:1001: braces nested too deeply (more than "
            "1000 levels)");
}

}  // namespace
}  // namespace zelbib
