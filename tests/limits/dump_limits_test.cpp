// The zelbib dump under a memory cap: a million tiny entries fit in 3 GB (the JSON is streamed,
// not built whole), and a cap too small for the input ends with a message and status 1, not an
// abort.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct DumpRun {
  int status;
  std::string err;
};

// Runs `zelbib dump INPUT` under `ulimit -v KB`, its JSON sent to `output`.
DumpRun dumpUnderCap(const fs::path& input, const fs::path& output, long kilobytes) {
  const fs::path err = output.string() + ".err";
  const std::string command = "ulimit -v " + std::to_string(kilobytes) + "; '" + ZELBIB_TOOL +
                              "' dump '" + input.string() + "' >'" + output.string() + "' 2>'" +
                              err.string() + "'";
  const int raw = std::system(command.c_str());
  std::ifstream in(err);
  std::ostringstream text;
  text << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

TEST(DumpLimitsTest, MillionTinyEntriesUnderAMemoryCap) {
  if (ZB_LIMITS_SANITIZED) GTEST_SKIP() << "the sanitizers reserve more than any cap";
  const fs::path dir = fs::path(ZB_LIMITS_WORK_DIR) / ("dump-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path bib = dir / "tiny.bib", json = dir / "tiny.json";
  {
    std::ofstream out(bib, std::ios::binary);
    for (int i = 0; i < 1000000; ++i) out << "@misc{k" << i << ", title = {T}}\n";
  }
  DumpRun r = dumpUnderCap(bib, json, 3L << 20);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(fs::file_size(json), fs::file_size(bib));

  r = dumpUnderCap(bib, json, 100L << 10);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zelbib: out of memory\n");
  fs::remove_all(dir);
}

}  // namespace
