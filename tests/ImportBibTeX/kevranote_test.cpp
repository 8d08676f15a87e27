// Tests of reading the laboratory note and matching it against an entry's authors.
#include "kevranote.h"
#include "textnumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using importbibtex::KevraNote;
using importbibtex::leadingInteger;
using importbibtex::splitNoteTokens;
using Strings = std::vector<std::string>;

// Members among `authorCount` positions, asked in order as the import does.
std::vector<int> membersOf(KevraNote& note, int authorCount) {
  // The calls matter for their effect, so the result is dropped: positions are settled as they are
  // asked, from 0 upwards, and indices() is read only after the last one.
  for (int j = 0; j < authorCount; ++j) note.isMember(j);
  return note.indices();
}

// The note counts authors from 1 while `members` holds positions from 0, so "1 3" is expected as
// {0, 2}.
struct NoteCase {
  const char* comment;
  int authors;
  std::vector<int> members;
  bool teamsPart;
  Strings teams;
};

TEST(KevraNoteTest, MembersAndTeams) {
  // Tokens are used up in order while positions only rise. In "3 1" the 3 waits until position 2,
  // and by then position 0 has passed, so the 1 marks no one. A token that never matches, such as
  // x, 0 or a repeated 1, holds back those behind it.
  const NoteCase cases[] = {
      {"Kevra: 1 3\nKevra: TeamA TeamB", 3, {0, 2}, true, {"TeamA", "TeamB"}},
      {"Kevra: 3 1\nKevra: TeamA TeamB", 3, {2}, true, {"TeamA", "TeamB"}},
      {"% see below\n  Kevra: 2\n", 3, {1}, false, {}},
      {"no note here", 3, {}, false, {}},
      {"kevra: 1", 3, {}, false, {}},
      {"Kevra:1", 3, {}, false, {}},
      {"KEVRA: 1", 3, {}, false, {}},
      // An authors part without tokens marks no one, not the first author.
      {"Kevra: ", 3, {}, false, {}},
      {"Kevra: \n \n", 3, {}, false, {}},
      {"Kevra: x 1", 3, {}, false, {}},
      {"Kevra: 0 1", 3, {}, false, {}},
      {"Kevra: 1 1 2", 3, {0}, false, {}},
      {"Kevra: 2 3 5", 4, {1, 2}, false, {}},
      {"Kevra: 1 2 3", 2, {0, 1}, false, {}},
      {"Kevra: 1x 2", 2, {0, 1}, false, {}},
      {"Kevra: 99999999999 -99999999999", 3, {}, false, {}},
      // A tab belongs to its token, which then reads as 1.
      {"Kevra: 1\t2", 3, {0}, false, {}},
      {"Kevra: 1 Kevra: A\tB\r\n", 1, {0}, true, {"A\tB\r"}},
      {"Kevra: 1\nKevra: ", 1, {0}, true, {}},
      {"Kevra: Kevra: X", 2, {}, true, {"X"}},
      {"Kevra: 1 Kevra: A Kevra: B", 1, {0}, true, {"A", "Kevra:", "B"}},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.comment);
    KevraNote note(c.comment);
    EXPECT_EQ(membersOf(note, c.authors), c.members);
    // Having a teams part and having teams are checked apart, because "Kevra: 1\nKevra: " has the
    // part but names no team.
    EXPECT_EQ(note.hasTeamsPart(), c.teamsPart);
    EXPECT_EQ(note.teams(), c.teams);
  }
}

TEST(KevraNoteTest, HandsOutEachTeamOnce) {
  KevraNote note("Kevra: 1 2 3\nKevra: Red Blue");
  ASSERT_TRUE(note.hasAuthorsPart());
  // Both pointers are read after the second call, so taking a team must leave the string handed
  // out before it intact.
  const std::string* first = note.takeTeam();
  const std::string* second = note.takeTeam();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(*first, "Red");
  EXPECT_EQ(*second, "Blue");
  // Three authors but two teams: the third request gets null, not the last team again.
  EXPECT_EQ(note.takeTeam(), nullptr);

  KevraNote withoutTeams("Kevra: 1");
  EXPECT_TRUE(withoutTeams.hasAuthorsPart());
  EXPECT_EQ(withoutTeams.takeTeam(), nullptr);
}

TEST(KevraNoteTest, SplitsTokensAtSpacesAndLineFeeds) {
  EXPECT_EQ(splitNoteTokens(" a  b\n\nc "), (Strings{"a", "b", "c"}));
  // Only spaces and line feeds separate tokens, so the carriage return and the tab stay inside
  // theirs.
  EXPECT_EQ(splitNoteTokens("a\r\nb\tc"), (Strings{"a\r", "b\tc"}));
  EXPECT_EQ(splitNoteTokens(""), Strings{});
  EXPECT_EQ(splitNoteTokens(" \n "), Strings{});
}

TEST(LeadingIntegerTest, ReadsTheNumberATextStartsWith) {
  // Text without a leading number reads as 0, just as a written 0 would. Numbers beyond the range
  // of int stop at its limits instead of wrapping.
  const std::pair<const char*, int> cases[] = {
      {"2014", 2014},
      {"2014a", 2014},
      {"  -12x", -12},
      {"+7", 7},
      {"\t\n 3", 3},
      {"", 0},
      {"abc", 0},
      {"- 3", 0},
      {"{2014}", 0},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(leadingInteger(text), expected);
  }
}

}  // namespace
