// Tests of AtomicFile: complete files or none, the previous file kept on failure and on a kill.
#include "norvane/io/atomicfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "scratchdir.h"
#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

using zbtest::slurp;

// Exercises AtomicFile in a scratch folder: content goes to its stream, commit puts it in place,
// and the test then looks at the target path and at the folder. Leaving the scope without a
// commit, a commit that fails, and a signal in a forked child must keep what was there before.
// strays() lists the names other than the target, which is how leftovers show.
void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

class AtomicFileTest : public ::testing::Test {
 protected:
  // Names in the folder other than `keep`: temporary files left behind.
  std::vector<std::string> strays(const std::string& keep) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != keep) out.push_back(e.path().filename());
    return out;
  }

  zbtest::ScratchDir scratch_;
  // Bound from scratch_.path(), so scratch_ has to be declared first: members are initialised in
  // declaration order.
  const fs::path& dir_ = scratch_.path();
};

TEST_F(AtomicFileTest, CommitWritesNewFileWithUsualMode) {
  fs::path out = dir_ / "graph.json";
  {
    nrv::AtomicFile f(out.string());
    f.stream() << "{\"nodes\": []}";
    EXPECT_FALSE(fs::exists(out)) << "visible before commit";
    f.commit();
  }
  EXPECT_EQ(slurp(out), "{\"nodes\": []}");
  EXPECT_TRUE(strays("graph.json").empty());
  // The mask can be read only by setting another, so it is put back at once. With 022 the expected
  // mode is 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(AtomicFileTest, CommitReplacesAndKeepsMode) {
  fs::path out = dir_ / "g.dot";
  spit(out, "old");
  ::chmod(out.c_str(), 0640);
  nrv::AtomicFile f(out.string());
  f.stream() << "new";
  f.commit();
  EXPECT_EQ(slurp(out), "new");
  struct stat st;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicFileTest, NoCommitKeepsPreviousFileAndRemovesTemporary) {
  fs::path out = dir_ / "g.gexf";
  spit(out, "previous");
  {
    nrv::AtomicFile f(out.string());
    f.stream() << std::string(100000, 'x');
    ASSERT_TRUE(fs::exists(f.temporaryPath()));
    // rename replaces a file atomically only inside one file system, hence the same folder.
    EXPECT_EQ(fs::path(f.temporaryPath()).parent_path(), dir_);
  }
  EXPECT_EQ(slurp(out), "previous");
  EXPECT_TRUE(strays("g.gexf").empty());
}

TEST_F(AtomicFileTest, FailuresThrowAndLeaveNothing) {
  EXPECT_THROW(nrv::AtomicFile((dir_ / "missing" / "g.json").string()), std::runtime_error);

  // A folder where the file should go: the rename fails, the folder stays as it was.
  fs::path target = dir_ / "taken";
  fs::create_directories(target / "inside");
  nrv::AtomicFile f(target.string());
  f.stream() << "data";
  try {
    f.commit();
    FAIL() << "commit over a folder succeeded";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot write " + target.string()), std::string::npos);
  }
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  // f is still in scope, so the failed commit itself must have removed the temporary file.
  EXPECT_TRUE(strays("taken").empty());
}

// The child writes half its content and waits; the parent kills it there.
void killMidWrite(const fs::path& out, int sig, bool handlers) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Installed after the fork, so the test process keeps its own signal handling.
    if (handlers) nrv::AtomicFile::removeTemporariesOnSignals();
    nrv::AtomicFile f(out.string());
    f.stream() << std::string(1 << 20, 'n');
    // Pushes the half-written content out before the parent is told to strike.
    f.stream().flush();
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    ::pause();
    // Reached only if the signal did not end the process; the exit with 0 then fails the parent's
    // WIFSIGNALED check.
    f.commit();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(pid, sig);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), sig);
}

TEST_F(AtomicFileTest, KilledWriterLeavesPreviousFile) {
  fs::path out = dir_ / "g.graphml";
  spit(out, "previous");
  killMidWrite(out, SIGKILL, false);
  EXPECT_EQ(slurp(out), "previous");
  // Nothing can clean up after SIGKILL, but the leftover is a dot file beside the target.
  for (const auto& s : strays("g.graphml")) EXPECT_EQ(s.rfind(".g.graphml.tmp-", 0), 0u) << s;

  fs::path fresh = dir_ / "fresh.json";
  killMidWrite(fresh, SIGTERM, true);
  EXPECT_FALSE(fs::exists(fresh));
  killMidWrite(out, SIGINT, true);
  EXPECT_EQ(slurp(out), "previous");
  for (const auto& s : strays("g.graphml")) EXPECT_EQ(s.rfind(".g.graphml.tmp-", 0), 0u) << s;
  // The one leftover allowed is that of the SIGKILL run; SIGTERM and SIGINT must add none.
  EXPECT_LE(strays("g.graphml").size(), 1u) << "handlers left temporary files";
}

}  // namespace
