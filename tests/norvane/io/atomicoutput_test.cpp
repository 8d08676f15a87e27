// The command line's output is complete or absent: a run that fails or is killed while it
// writes leaves the previous file, and an output that would replace the input is refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AtomicOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("atomicoutput-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    out_ = dir_ / "graph.json";
    std::ofstream(out_) << "previous";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts `norvane import BibTeX` on `bib`, writing to `out`, with its output streams closed.
  pid_t start(const fs::path& bib, const fs::path& out) {
    pid_t pid = ::fork();
    if (pid == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      std::string file = "file::filename=" + bib.string();
      ::execl(ZB_NORVANE_CLI, ZB_NORVANE_CLI, "--plugins", ZB_PLUGIN_DIR, "import", "BibTeX",
              file.c_str(), "Nodes to import=Publications", "-o", out.c_str(),
              static_cast<char*>(nullptr));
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

  fs::path dir_, out_;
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
  // A graph big enough that writing it takes a while.
  fs::path bib = dir_ / "big.bib";
  {
    std::ofstream out(bib);
    for (int i = 0; i < 60000; ++i)
      out << "@article{key" << i << ", title = {A title of publication " << i
          << "}, journal = {Journal of Examples}, volume = " << i % 97
          << ", pages = {1--10}, note = {" << std::string(200, 'n') << "}}\n";
  }
  for (int sig : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(sig);
    // Kill it as soon as its temporary file exists, while the graph is being written. On a busy
    // machine the writer may finish before the signal arrives; such a run proves nothing, and
    // the next one is tried.
    int status = 0;
    for (int attempt = 0; attempt < 5 && status == 0; ++attempt) {
      std::ofstream(out_) << "previous";
      pid_t pid = start(bib, out_);
      bool seen = false;
      for (int i = 0; i < 60000 && !seen; ++i) {
        seen = !temporaries().empty();
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_TRUE(seen) << "no temporary output file appeared";
      ::kill(pid, sig);
      status = wait(pid);
    }
    EXPECT_EQ(status, 128 + sig);
    EXPECT_EQ(slurp(out_), "previous");
    if (sig != SIGKILL) {
      EXPECT_TRUE(temporaries().empty()) << "SIGTERM left its temporary file";
    }
    for (const auto& t : temporaries()) fs::remove(t);
  }
  // Left alone, the same run replaces the file with the complete graph.
  EXPECT_EQ(wait(start(bib, out_)), 0);
  EXPECT_EQ(nlohmann::json::parse(slurp(out_)).at("nodes").size(), 60000u);
  EXPECT_TRUE(temporaries().empty());
}

}  // namespace
