// The direct text reader against the value grammar.
#include "zelbibtex/directtext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text_dump.h"
#include "zelbibtex/base.h"

namespace zelbib {
namespace {

// Where the direct reader vouches for a text, it built the grammar's words and letters; where
// the grammar fails, it gives up.
TEST(DirectTextTest, BuildsWhatTheGrammarBuilds) {
  const std::string alphabet("aZ1s, \t\n\r{{}}}\\\\\\'\"\x00\x02\x03\xC9", 22);
  std::mt19937 random(4303);
  std::uniform_int_distribution<std::size_t> length(0, 14);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  int failures = 0;
  int vouched = 0;
  for (int n = 0; n < 60000 && failures < 5; ++n) {
    std::string s;
    for (std::size_t i = length(random); i > 0; --i) s += alphabet[pick(random)];
    Text direct;
    const bool read = detail::readTextDirectly(s, direct);
    Text parsed;
    bool parses = true;
    try {
      parsed.readFrom(s, "");
    } catch (const parsing_error&) {
      parses = false;
    }
    vouched += read;
    if ((read && !parses) || (read && dump(direct) != dump(parsed))) {
      ++failures;
      ADD_FAILURE() << "input '" << s << "'\n  parsed " << (parses ? dump(parsed) : "(fails)")
                    << "\n  direct " << dump(direct);
    }
  }
  // Most texts that parse are read directly.
  EXPECT_GT(vouched, 10000);
}

TEST(DirectTextTest, LeavesDeepGroupsToTheGrammar) {
  Text t;
  EXPECT_TRUE(detail::readTextDirectly(std::string(60, '{') + "x" + std::string(60, '}'), t));
  EXPECT_FALSE(detail::readTextDirectly(std::string(70, '{') + "x" + std::string(70, '}'), t));
}

}  // namespace
}  // namespace zelbib
