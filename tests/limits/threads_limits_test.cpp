// Threads under a cap on the address space: each thread's malloc arena reserves 64 MiB, so an
// import that needs little memory must not fail for the threads it starts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "scratchdir.h"

namespace {

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ThreadsLimitsTest, ImportOnFifteenThreadsUnderASmallAddressSpace) {
  // The sanitizers reserve terabytes of shadow memory; a cap on the address space means
  // nothing there.
  if (ZB_LIMITS_SANITIZED) GTEST_SKIP() << "runs in the plain build";
  zbtest::ScratchDir dir;
  const std::string bib = dir / "dblp.bib", out = dir / "out.json";
  // About 20,000 authors, 56,000 entries; the import peaks near 140 MB resident.
  ASSERT_EQ(run("python3 " ZB_MAKE_DBLP " --scale 0.01 -o " + bib + " 2>/dev/null"), 0);
  // 15 arenas would reserve 960 MiB: four times what the import needs fails without the cap.
  for (const char* mode : {"", " --coauthors"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(run("ulimit -v 450000 && " ZB_NORVANE_CLI " import BibTeX file::filename=" + bib +
                  mode + " --threads 15 -q -o " + out + " 2>" + (dir / "err.txt")),
              0);
  }
}

}  // namespace
