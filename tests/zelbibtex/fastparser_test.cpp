// The reader's token window: lazy reads, prompt release and marks.
#include "zelbibtex/fastparser.h"

#include <gtest/gtest.h>

#include <antlr/CommonToken.hpp>
#include <antlr/TokenStream.hpp>

namespace {

// Tokens of types 4, 5, 6, ... that count how many of them are alive.
class CountedToken : public antlr::CommonToken {
 public:
  explicit CountedToken(int type) : antlr::CommonToken(type, "") { ++alive; }
  ~CountedToken() override { --alive; }
  static int alive;
};
int CountedToken::alive = 0;

class Numbers : public antlr::TokenStream {
 public:
  antlr::RefToken nextToken() override { return antlr::RefToken(new CountedToken(4 + read++)); }
  int read = 0;
};

TEST(TokenWindowTest, ReadsOnlyWhatIsLookedAt) {
  Numbers in;
  zelbib::TokenWindow w(in);
  EXPECT_EQ(in.read, 0);
  EXPECT_EQ(w.la(1), 4);
  EXPECT_EQ(in.read, 1);
  EXPECT_EQ(w.la(2), 5);
  w.consume();
  EXPECT_EQ(in.read, 2);
  EXPECT_EQ(w.la(1), 5);
  EXPECT_EQ(w.lt(2)->getType(), 6);
  EXPECT_EQ(in.read, 3);
  // As with the runtime's buffer, consuming what was never read consumes nothing.
  for (int i = 0; i < 5; ++i) w.consume();
  EXPECT_EQ(w.la(1), 7);
}

TEST(TokenWindowTest, ConsumedTokensAreReleasedSoon) {
  Numbers in;
  {
    zelbib::TokenWindow w(in);
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(w.la(2), 5 + i);
      w.consume();
      ASSERT_LE(CountedToken::alive, 20);
    }
  }
  EXPECT_EQ(CountedToken::alive, 0);
}

TEST(TokenWindowTest, RewindReturnsToTheMarkAcrossManyTokens) {
  Numbers in;
  zelbib::TokenWindow w(in);
  w.la(1);
  w.consume();
  unsigned int m = w.mark();
  for (int i = 0; i < 100; ++i) {
    w.la(1);
    w.consume();
  }
  EXPECT_EQ(w.la(1), 105);
  w.rewind(m);
  EXPECT_EQ(w.la(1), 5);
  EXPECT_EQ(w.lt(3)->getType(), 7);
  EXPECT_EQ(in.read, 102);
}

}  // namespace
