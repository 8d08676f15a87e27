// Tests of field text as people read it.
#include "zelbibtex/readabletext.h"

#include <gtest/gtest.h>

#include <string>

#include "zelbibtex/base.h"

namespace zelbib {
namespace {

TEST(ReadableTextTest, ReadsAccentsAndSpecialLetters) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\\'E}va  Nord", "Éva Nord"},
      // Every word is read on its own: a lone accent command stays.
      {"\\v{S}imon Kova\\v c", "Šimon Kova\\v c"},
      {"\\\"{\\i} \\'\\j \\.I", "ï ȷ İ"},
      {"\\L{}ukasz {{\\o}} x\\ss \\AE{} \\aa", "Łukasz ø xß Æ å"},
      // An accent without a letter after it in its word stays, one without a composed letter goes.
      {"\\'e\\' \\v{x} \\'{}", "é\\' x "},
      {"\\textsc{Ivo} {\\sc Ivo}", "Ivo \\sc Ivo"},
      {"Caf\xE9 M\xC3\xBCller", "Caf\xE9 M\xC3\xBCller"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(readableText(input), expected);
  }
  EXPECT_THROW(readableText("{unbalanced"), parsing_error);
}

}  // namespace
}  // namespace zelbib
