// The command line's output is complete or absent: a run that fails or is killed while it
// writes leaves the previous file (and pairs of files are replaced together), and an output
// that would replace the input is refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "scratchdir.h"
#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

using zbtest::slurp;

class AtomicOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(out_) << "previous"; }

  // Starts `norvane import BibTeX` on `bib`, writing to `out`, with its output streams closed,
  // `environment` added to its own and `options` after the output.
  pid_t start(const fs::path& bib, const fs::path& out,
              const std::vector<std::string>& environment = {},
              const std::vector<std::string>& options = {}) {
    std::string file = "file::filename=" + bib.string();
    std::vector<std::string> args = {ZB_NORVANE_CLI, "--plugins",  ZB_PLUGIN_DIR, "import",
                                     "BibTeX",       file.c_str(), "-o",          out.string()};
    if (options.empty()) args.push_back("Nodes to import=Publications");
    args.insert(args.end(), options.begin(), options.end());
    pid_t pid = ::fork();
    if (pid == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      const struct rlimit noCore = {0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would dump one
      for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(ZB_NORVANE_CLI, argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // Exit status, 128 + signal when killed; a run still going after a minute is killed (hung).
  static int wait(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 60000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "norvane hung";
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Temporary files the writer made beside the output.
  std::vector<fs::path> temporaries() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(".graph.json.tmp-", 0) == 0) out.push_back(e.path());
    return out;
  }

  zbtest::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.path();
  const fs::path out_ = dir_ / "graph.json";
};

TEST_F(AtomicOutputTest, FailedImportKeepsPreviousOutput) {
  EXPECT_EQ(wait(start(dir_ / "missing.bib", out_)), 1);
  EXPECT_EQ(slurp(out_), "previous");
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(AtomicOutputTest, InputThatIsNoRegularFile) {
  // A folder is refused; a FIFO waits for its writer, as cat does, so that a good output is not
  // replaced by an empty graph.
  EXPECT_EQ(wait(start(dir_, out_)), 1);
  EXPECT_EQ(slurp(out_), "previous");
  fs::path fifo = dir_ / "fifo.bib";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t pid = start(fifo, out_);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(slurp(out_), "previous");
  std::ofstream(fifo) << "@misc{k, author = {Ann Smith}}\n";
  EXPECT_EQ(wait(pid), 0);
  EXPECT_EQ(nlohmann::json::parse(slurp(out_)).at("nodes").size(), 1u);

  // A writer already waiting when the import starts meets the reader that reads.
  std::thread writer([&] { std::ofstream(fifo) << "@misc{a, author = {Bob Jones}}\n"; });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(wait(start(fifo, out_)), 0);
  writer.join();
  EXPECT_EQ(nlohmann::json::parse(slurp(out_)).at("nodes").size(), 1u);
}

TEST_F(AtomicOutputTest, OutputOverTheInputIsRefused) {
  fs::path bib = dir_ / "in.bib";
  const std::string text = "@misc{k, title = {T}}\n";
  std::ofstream(bib) << text;
  EXPECT_EQ(wait(start(bib, bib)), 2);
  EXPECT_EQ(slurp(bib), text);
  // The same file under another name is the same input.
  fs::path alias = dir_ / "alias.json";
  fs::create_symlink(bib, alias);
  EXPECT_EQ(wait(start(bib, alias)), 2);
  EXPECT_EQ(slurp(bib), text);
}

TEST_F(AtomicOutputTest, KilledWhileWritingKeepsPreviousOutput) {
  fs::path bib = dir_ / "small.bib";
  std::ofstream(bib) << "@misc{a, title = {A}}\n@misc{b, title = {B}}\n";
  // The writer stops itself once its temporary file exists (a pause of test builds), so every
  // signal arrives while the output is being written. Unnamed temporary files leave nothing
  // even after SIGKILL; the named ones of file systems without them are removed on every
  // signal that can be caught.
  for (bool named : {false, true}) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXFSZ, SIGKILL}) {
      SCOPED_TRACE(std::string(named ? "named, " : "unnamed, ") + strsignal(sig));
      std::ofstream(out_) << "previous";
      pid_t pid = start(bib, out_,
                        {"ZB_TEST_ATOMICFILE_PAUSE=1",
                         named ? "ZB_TEST_ATOMICFILE_NAMED=1" : "ZB_TEST_NOTHING=1"});
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
      ASSERT_TRUE(WIFSTOPPED(status)) << "the writer did not pause";
      EXPECT_EQ(temporaries().size(), named ? 1u : 0u);
      ::kill(pid, sig);
      ::kill(pid, SIGCONT);
      EXPECT_EQ(wait(pid), 128 + sig);
      EXPECT_EQ(slurp(out_), "previous");
      if (named && sig == SIGKILL) {
        EXPECT_EQ(temporaries().size(), 1u);
        for (const auto& t : temporaries()) fs::remove(t);
      }
      EXPECT_TRUE(temporaries().empty());
      EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2)
          << "more than the input and the output";
    }
  }
  // Left alone, the same run replaces the file with the complete graph.
  EXPECT_EQ(wait(start(bib, out_)), 0);
  EXPECT_EQ(nlohmann::json::parse(slurp(out_)).at("nodes").size(), 2u);
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(AtomicOutputTest, TheVosviewerPairIsReplacedTogether) {
  fs::path bib = dir_ / "pair.bib";
  std::ofstream(bib) << "@misc{a, author = {Ann Lee and Bob Roe}, year = 2015}\n";
  const fs::path network = dir_ / "map_network.txt", map = dir_ / "map.txt";
  std::ofstream(network) << "previous";
  // The map cannot be put in place: the network file stays as it was.
  fs::create_directories(map / "inside");
  EXPECT_EQ(wait(start(bib, map, {}, {"--coauthors", "--format", "vosviewer"})), 4);
  EXPECT_EQ(slurp(network), "previous");
  fs::remove_all(map);
  EXPECT_EQ(wait(start(bib, map, {}, {"--coauthors", "--format", "vosviewer"})), 0);
  EXPECT_NE(slurp(network), "previous");
  EXPECT_FALSE(slurp(map).empty());
}

}  // namespace
