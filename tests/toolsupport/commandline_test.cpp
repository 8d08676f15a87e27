// The shared wording of command-line errors and the table of exit statuses.
#include "toolsupport/commandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolsupport/exitstatus.h"

namespace {

// What parsing `words` after the program name says, "" when it succeeds.
std::string problem(std::vector<std::string> words) {
  CLI::App app{"test", "tool"};
  long long count = 0;
  double weight = 0, resolution = 1;
  CLI::App* run = app.add_subcommand("run", "Runs");
  // The options store into locals that are dropped on return; only the wording of an error leaves
  // this function.
  run->add_option("--count", count)->check(toolsupport::wholeNumber(0, 1000));
  run->add_option("--weight", weight)->check(toolsupport::numberAtLeast(0));
  run->add_option("--resolution", resolution)->check(toolsupport::numberAbove(0));
  std::string name;
  run->add_option("name", name);
  // Words no option takes are let through the parse and then refused by rejectExtras. That call
  // sits inside the try, so its error gets its text from parseProblem like those of the parser.
  toolsupport::allowExtras(app);
  std::vector<std::string> args(words.rbegin(), words.rend());  // CLI11 takes them reversed
  try {
    app.parse(args);
    toolsupport::rejectExtras(app);
  } catch (const CLI::ParseError& e) {
    return toolsupport::parseProblem(app, e);
  }
  return "";
}

// The 20-digit counts do not fit a long long, yet they must be reported as out of range and not as
// malformed: the sign decides which bound is named. For the floating-point options, 1e999
// overflows a double and is refused as not being a number, as are nan and inf.
TEST(CommandLineTest, ValuesAreCheckedWithMessagesThatSayWhatIsAllowed) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"run", "--count", "7"}, ""},
      {{"run", "--count", ""}, "--count must be a whole number"},
      {{"run", "--count", "x"}, "--count must be a whole number"},
      {{"run", "--count", "1.5"}, "--count must be a whole number"},
      {{"run", "--count", "-1"}, "--count must be 0 or more"},
      {{"run", "--count", "-99999999999999999999"}, "--count must be 0 or more"},
      {{"run", "--count", "1001"}, "--count must be 1000 or less"},
      {{"run", "--count", "99999999999999999999"}, "--count must be 1000 or less"},
      {{"run", "--weight", "0"}, ""},
      {{"run", "--weight", "-0.5"}, "--weight must be 0 or more"},
      {{"run", "--weight", "1e999"}, "--weight must be a number"},
      {{"run", "--resolution", "0.01"}, ""},
      {{"run", "--resolution", "0"}, "--resolution must be more than 0"},
      {{"run", "--resolution", "nan"}, "--resolution must be a number"},
      {{"run", "--resolution", "inf"}, "--resolution must be a number"},
      {{"run", "--resolution", " 2"}, "--resolution must be a number"},
      {{"run", "--resolution", "2x"}, "--resolution must be a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first.back());
    EXPECT_EQ(problem(c.first), c.second);
  }
}

TEST(CommandLineTest, UnknownWordsAreNamed) {
  // Without a command before it, a plain word is taken for a command.
  EXPECT_EQ(problem({"bogus"}), "unknown command 'bogus'");
  EXPECT_EQ(problem({"--bogus", "run"}), "unknown option '--bogus'");
  EXPECT_EQ(problem({"run", "--bogus"}), "unknown option '--bogus'");
  // "a" fills the one positional option, name, so only "b" is left over.
  EXPECT_EQ(problem({"run", "a", "b"}), "unexpected argument 'b'");
}

TEST(ExitStatusTest, HelpListsEveryStatusWithTheToolsDetails) {
  const std::string help =
      toolsupport::statusHelp({{toolsupport::Reported, "the input has errors"}});
  // Line breaks become blanks in a copy, so the wording is checked wherever the text wraps; the
  // original keeps its breaks for the width check.
  std::string flat = help;
  for (char& c : flat)
    if (c == '\n') c = ' ';
  EXPECT_EQ(flat,
            "Exit statuses: 0 done; 1 failed; 2 usage error; 3 done, with reported errors (the "
            "input has errors); 4 the output could not be written.");
  // end - start leaves out the newline itself, so a line may hold exactly 80 characters.
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u);
}

}  // namespace
