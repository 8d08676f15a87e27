// The zelbib command line itself: version, exit statuses in the help, and words it does not know.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "scratchdir.h"
#include "testfiles.h"

namespace {

struct ToolRun {
  int status;
  std::string out, err;
};

using zbtest::slurp;

// Runs zelbib through the shell with `args` as written there.
ToolRun zelbib(const std::string& args) {
  zbtest::ScratchDir dir;
  const std::string out = dir / "out", err = dir / "err";
  int raw = std::system((std::string(ZELBIB_TOOL) + " " + args + " >" + out + " 2>" + err).c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

TEST(CommandLineTest, VersionAndExitStatusesInTheHelp) {
  ToolRun r = zelbib("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("zelbib ", 0), 0u) << r.out;
  r = zelbib("--help");
  EXPECT_EQ(r.status, 0);
  // The host's table, with what each status means for this tool.
  std::string help = r.out;
  for (char& c : help)
    if (c == '\n') c = ' ';
  for (const char* status :
       {"Exit statuses: 0 done; 1 failed (the input cannot be opened", "2 usage error;",
        "3 done, with reported errors (the input has errors;",
        "4 the output could not be written."})
    EXPECT_NE(help.find(status), std::string::npos) << status << "\n" << r.out;
}

TEST(CommandLineTest, UnknownWordsAreNamed) {
  const std::pair<std::string, std::string> cases[] = {
      {"bogus", "zelbib: unknown command 'bogus'"},
      {"--bogus names x", "zelbib: unknown option '--bogus'"},
      {"names --bogus x", "zelbib: unknown option '--bogus'"},
      {"names a b", "zelbib: unexpected argument 'b'"},
      {"", "zelbib: A subcommand is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ToolRun r = zelbib(c.first);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(c.second, 0), 0u) << r.err;
  }
}

}  // namespace
