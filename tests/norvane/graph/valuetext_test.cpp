// Number texts of property values: shortest exact forms, read and written alike in any locale.
#include "norvane/graph/valuetext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "testutil.h"

namespace nrv {
namespace {

// Pairs of a number and its text are checked in both directions, with realText and fixedText
// writing and fromText reading. The second test repeats this while the process locale has a
// decimal comma, which must change neither side.
TEST(ValueTextTest, RealTextIsTheShortestTextThatReadsBackExactly) {
  const std::pair<double, std::string> cases[] = {
      {0.1, "0.1"},
      {1.5, "1.5"},
      {-0.0, "-0"},
      {1500, "1500"},
      {1e21, "1e+21"},
      {0.30000000000000004, "0.30000000000000004"},
      {5e-324, "5e-324"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {1.0 / 3, "0.3333333333333333"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    EXPECT_EQ(realText(c.first), c.second);
    double back = 0;
    ASSERT_TRUE(fromText(realText(c.first), back));
    EXPECT_EQ(back, c.first);
    // EXPECT_EQ takes -0 for 0, so the sign bit is what shows that "-0" did not come back as plain
    // zero.
    EXPECT_EQ(std::signbit(back), std::signbit(c.first));
  }
  // Widened to double, 0.1f is 0.10000000149011612, so "0.1" comes out just when the text is the
  // shortest for a float.
  EXPECT_EQ(realText(0.1f), "0.1");
  EXPECT_EQ(realText(16777216.f), "16777216");
  EXPECT_EQ(fixedText(2.005, 2), "2.00");  // the double just below 2.005
  EXPECT_EQ(fixedText(-1.5, 2), "-1.50");
}

TEST(ValueTextTest, NumbersKeepTheirPointUnderACommaDecimalLocale) {
  testing::CommaDecimalLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale (scripts/setup makes de_DE.UTF-8)";
  EXPECT_EQ(realText(1.5), "1.5");
  EXPECT_EQ(realText(2.25f), "2.25");
  EXPECT_EQ(fixedText(1.5, 2), "1.50");
  double d = 0;
  EXPECT_TRUE(fromText("2.5", d));
  EXPECT_EQ(d, 2.5);
  EXPECT_FALSE(fromText("2,5", d));
  Coord c;
  EXPECT_TRUE(fromText("(1.5, +2.25, -3e-1)", c));
  EXPECT_EQ(c, Coord(1.5f, 2.25f, -0.3f));
  EXPECT_EQ(toText(c), "(1.5,2.25,-0.3)");
}

}  // namespace
}  // namespace nrv
