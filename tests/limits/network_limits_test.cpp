// A co-authorship network of a million authors: made and written in every network format with
// memory that grows linearly, and files that hold all of it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratchdir.h"

namespace fs = std::filesystem;

namespace {

// Measures a separate network-writing process at two sizes and compares the runs. The test calls
// probe for 100,000 and then 1,000,000 authors; each call forks, waits and returns a ProbeRun with
// the counts parsed from the child's output, its peak resident memory and its exit status. The
// status is checked before the ratios of the two runs, and the line counts come last, from the
// files the larger run left behind.
struct ProbeRun {
  unsigned long nodes = 0, edges = 0;
  long peakKb = 0;
  int status = -1;
};

ProbeRun probe(unsigned authors, const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path out = folder / "probe.txt";
  ProbeRun r;
  pid_t pid = ::fork();
  if (pid == 0) {
    // The redirect comes before execl because the new program inherits descriptor 1. On failure
    // _exit leaves without flushing the stdio buffers copied from the test process.
    if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(127);
    ::execl(ZB_NETWORK_PROBE, ZB_NETWORK_PROBE, std::to_string(authors).c_str(), folder.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  // wait4 reports this child alone; a total over all children would give the largest one so far.
  struct rusage usage;
  ::wait4(pid, &status, 0, &usage);
  // A child killed by signal 9 gives 137, so a crash can't pass for status 0.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.peakKb = usage.ru_maxrss;
  std::ifstream in(out);
  // Takes the labels, which are dropped. A run that printed nothing leaves both counts 0.
  std::string word;
  in >> word >> r.nodes >> word >> r.edges;
  return r;
}

unsigned long lineCount(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return static_cast<unsigned long>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

TEST(NetworkLimitsTest, MillionAuthorsInLinearMemory) {
  if (ZB_LIMITS_SANITIZED) GTEST_SKIP() << "heavy: runs in the plain build";
  fs::create_directories(ZB_LIMITS_WORK_DIR);
  const zbtest::ScratchDir scratch(ZB_LIMITS_WORK_DIR);
  const fs::path& work = scratch.path();
  std::error_code ec;
  if (fs::space(work, ec).available < (4ull << 30))
    GTEST_SKIP() << "less than 4 GiB free for the files";
  const ProbeRun small = probe(100000, work / "small");
  const ProbeRun large = probe(1000000, work / "large");
  ASSERT_EQ(small.status, 0);
  ASSERT_EQ(large.status, 0);
  EXPECT_EQ(large.nodes, 1000000u);
  // Ten times the authors: about ten times the links and the memory, never a square.
  const double links = static_cast<double>(large.edges) / small.edges;
  const double memory = static_cast<double>(large.peakKb) / small.peakKb;
  EXPECT_GT(links, 8);
  EXPECT_LT(links, 12);
  // Ten times the links allows 13 times the memory; quadratic growth would need about 100 times.
  EXPECT_LT(memory, 1.3 * links) << small.peakKb << " KiB, then " << large.peakKb << " KiB";
  EXPECT_LT(large.peakKb, 3l << 20) << "over 3 GiB";

  const fs::path files = work / "large";
  // Two lines beyond one per node and one per edge; map.txt has one extra, map_network.txt none.
  EXPECT_EQ(lineCount(files / "network.net"), 2 + large.nodes + large.edges);
  EXPECT_EQ(lineCount(files / "map.txt"), 1 + large.nodes);
  EXPECT_EQ(lineCount(files / "map_network.txt"), large.edges);
  for (const char* name : {"network.json", "network.graphml", "network.gexf"})
    EXPECT_GT(fs::file_size(files / name), 20 * large.edges) << name;
}

}  // namespace
