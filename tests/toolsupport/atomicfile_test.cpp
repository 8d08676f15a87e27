// Tests of AtomicFile: complete files or none, the previous file kept on failure and on a kill,
// pairs replaced together; each with the unnamed temporary file and with the named fallback.
#include "toolsupport/atomicfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using toolsupport::AtomicFile;
using toolsupport::WriteError;

namespace {

// Writes files through AtomicFile inside a fresh temporary folder and then looks at that folder
// from outside: the content and mode of the target, and the names lying beside it. The fixture
// picks the kind of temporary file through an environment variable, set before a test makes its
// first AtomicFile and inherited by forked children. Tests that need a second process, such as a
// pipe's reader or a writer to be killed, fork one, and the child leaves through _exit or a signal
// so that it never runs the parent's checks or cleanup.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Runs each test with the unnamed temporary file and with the named fallback.
class AtomicFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (named()) ::setenv("ZB_TEST_ATOMICFILE_NAMED", "1", 1);
    std::string pattern = (fs::temp_directory_path() / "atomicfile-XXXXXX").string();
    // mkdtemp overwrites the X's in the buffer it is given, so the pattern must be writable and is
    // the folder's real name only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    ::unsetenv("ZB_TEST_ATOMICFILE_NAMED");
    fs::remove_all(dir_);
  }
  bool named() const { return GetParam(); }

  // Names in the folder other than `keep`: temporary files left behind.
  std::vector<std::string> strays(const std::vector<std::string>& keep) const {
    std::vector<std::string> out;
    // The iterator yields dot files as well, so hidden temporaries are counted; it does not
    // descend into subfolders.
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename();
      if (std::find(keep.begin(), keep.end(), name) == keep.end()) out.push_back(name);
    }
    return out;
  }

  fs::path dir_;
};

TEST_P(AtomicFileTest, CommitWritesNewFileWithUsualMode) {
  const fs::path out = dir_ / "graph.json";
  {
    AtomicFile f(out.string());
    f.stream() << "{\"nodes\": []}";
    EXPECT_FALSE(fs::exists(out)) << "visible before commit";
    // Before the commit the named fallback shows as one extra entry, while an unnamed file has no
    // entry in the folder at all.
    EXPECT_EQ(strays({}).size(), named() ? 1u : 0u);
    f.commit();
  }
  EXPECT_EQ(slurp(out), "{\"nodes\": []}");
  EXPECT_TRUE(strays({"graph.json"}).empty());
  // The umask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the mode expected below is 0666 & ~022 = 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// The old file gets mode 0640 because a newly created one would have 0644 under the common umask
// of 022; the check at the end then tells a kept mode from a default one.
TEST_P(AtomicFileTest, CommitReplacesAndKeepsMode) {
  const fs::path out = dir_ / "g.dot";
  spit(out, "old");
  ::chmod(out.c_str(), 0640);
  AtomicFile f(out.string());
  f.stream() << std::string(200000, 'x');  // past the writer's buffer
  f.commit();
  EXPECT_EQ(slurp(out), std::string(200000, 'x'));
  EXPECT_TRUE(strays({"g.dot"}).empty());
  struct stat st;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_P(AtomicFileTest, NoCommitKeepsPreviousFileAndRemovesTemporary) {
  const fs::path out = dir_ / "g.gexf";
  spit(out, "previous");
  {
    // The block ends without a commit, so the destructor has to discard the temporary before the
    // checks after it run.
    AtomicFile f(out.string());
    f.stream() << std::string(100000, 'x');
    if (named()) {
      ASSERT_TRUE(fs::exists(f.temporaryPath()));
      EXPECT_EQ(fs::path(f.temporaryPath()).parent_path(), dir_);
    } else {
      EXPECT_EQ(f.temporaryPath(), "");
    }
  }
  EXPECT_EQ(slurp(out), "previous");
  EXPECT_TRUE(strays({"g.gexf"}).empty());
}

TEST_P(AtomicFileTest, FailuresThrowWithTheReasonAndLeaveNothing) {
  // A missing folder must be reported by the constructor already, before anything is written; FAIL
  // is reached only if it returns normally.
  try {
    AtomicFile f((dir_ / "missing" / "g.json").string());
    FAIL() << "made a file in a missing folder";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.reason(), "No such file or directory");
  }

  // A folder where the file should go: the rename fails, the folder stays as it was.
  const fs::path target = dir_ / "taken";
  // The subfolder makes the target a folder that is not empty, and finding it again at the end
  // shows that the failed commit removed nothing.
  fs::create_directories(target / "inside");
  AtomicFile f(target.string());
  f.stream() << "data";
  try {
    f.commit();
    FAIL() << "commit over a folder succeeded";
  } catch (const WriteError& e) {
    // rfind with position 0 matches only at the start, so the message must begin with the path
    // while the system's reason after it is left open.
    EXPECT_EQ(std::string(e.what()).rfind("cannot write " + target.string() + ": ", 0), 0u)
        << e.what();
    EXPECT_EQ(e.path(), target.string());
  }
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_TRUE(strays({"taken"}).empty());
}

TEST_P(AtomicFileTest, PairIsReplacedTogetherOrNotAtAll) {
  const fs::path network = dir_ / "map_network.txt", map = dir_ / "map.txt";
  // The first round has an old network file to restore, the second has none, and there a failed
  // commit must not leave a new one.
  for (bool networkExisted : {true, false}) {
    SCOPED_TRACE(networkExisted);
    // Clears the file that the first round restored, so that the second really starts without it.
    fs::remove(network);
    if (networkExisted) spit(network, "previous network");
    // The map cannot be put in place: the network must be as it was.
    fs::create_directories(map / "inside");
    {
      AtomicFile first(network.string()), second(map.string());
      first.stream() << "new network";
      second.stream() << "new map";
      EXPECT_THROW(AtomicFile::commitBoth(first, second), WriteError);
    }
    if (networkExisted)
      EXPECT_EQ(slurp(network), "previous network");
    else
      EXPECT_FALSE(fs::exists(network));
    EXPECT_TRUE(fs::is_directory(map / "inside"));
    EXPECT_TRUE(strays({"map.txt", "map_network.txt"}).empty());
    // The folder blocking the map goes away so that the next round, and the successful commit
    // after the loop, can use the path again.
    fs::remove_all(map);
  }
  // By now the map exists and the network does not, so this commit replaces one file and creates
  // the other.
  spit(map, "previous map");
  {
    AtomicFile first(network.string()), second(map.string());
    first.stream() << "new network";
    second.stream() << "new map";
    AtomicFile::commitBoth(first, second);
  }
  EXPECT_EQ(slurp(network), "new network");
  EXPECT_EQ(slurp(map), "new map");
  EXPECT_TRUE(strays({"map.txt", "map_network.txt"}).empty());
}

TEST_P(AtomicFileTest, ADeviceOrFifoIsWrittenIntoAndNeverReplaced) {
  // A FIFO stands for the devices (/dev/null, /dev/stdout) a test must not risk replacing.
  const fs::path fifo = dir_ / "out.fifo", copy = dir_ / "copy";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading waits for a writer, so the reader needs a process of its own.
  pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    std::ifstream in(fifo, std::ios::binary);
    // Copies until end of file, which comes once the writing end is closed. The unnamed ofstream
    // is destroyed at the end of this statement and so flushed before _exit, which would not flush
    // it.
    std::ofstream(copy, std::ios::binary) << in.rdbuf();
    ::_exit(0);
  }
  {
    AtomicFile f(fifo.string());
    f.stream() << "through the pipe";
    f.commit();
  }
  int status = 0;
  ::waitpid(reader, &status, 0);
  EXPECT_EQ(slurp(copy), "through the pipe");
  struct stat st;
  // lstat examines the path itself without following links, so anything put in the FIFO's place
  // would show.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(strays({"out.fifo", "copy"}).empty());
}

// The child writes half its content and waits; the parent ends it there with `sig`.
void killMidWrite(const fs::path& out, int sig) {
  // The pipe carries one byte from child to parent, which keeps the signal from arriving before
  // the data is written.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would dump one
    AtomicFile::removeTemporariesOnSignals();
    AtomicFile f(out.string());
    f.stream() << std::string(1 << 20, 'n');
    // Pushes the stream's buffer out before the parent is told, so the kill finds a temporary file
    // with content in it.
    f.stream().flush();
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    ::pause();
    // Reached only if the signal was caught and its handler returned; the child then exits
    // normally and the WIFSIGNALED check fails.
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
  // The child must die of the very signal sent, so a handler that cleans up still has to let the
  // signal end the process.
  EXPECT_EQ(WTERMSIG(status), sig);
}

TEST_P(AtomicFileTest, KilledWriterLeavesPreviousFileAndNoTemporary) {
  const fs::path out = dir_ / "g.graphml";
  // SIGKILL cannot be caught, so it tests what holds without any handler; the others can be.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXFSZ, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    spit(out, "previous");
    killMidWrite(out, sig);
    EXPECT_EQ(slurp(out), "previous");
    // The same kill with no earlier file: the target must not appear, not even in part.
    killMidWrite(dir_ / "fresh.json", sig);
    EXPECT_FALSE(fs::exists(dir_ / "fresh.json"));
    // Nothing can remove a named file after SIGKILL; the leftover is a dot file beside the target.
    for (const std::string& s : strays({"g.graphml"})) {
      // The loop runs only over leftovers, so this allows one after SIGKILL in the named mode but
      // does not demand it.
      EXPECT_TRUE(named() && sig == SIGKILL) << s;
      EXPECT_TRUE(s.rfind(".g.graphml.tmp-", 0) == 0 || s.rfind(".fresh.json.tmp-", 0) == 0) << s;
      fs::remove(dir_ / s);
    }
  }
}

TEST_P(AtomicFileTest, IgnoredSignalsStayIgnored) {
  // A program started under nohup keeps running when its terminal goes away.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Ignoring must come before the handlers are installed, as it would be inherited from nohup.
    // Were it overridden, the raise below would end the child and the status 7 would never be
    // returned.
    std::signal(SIGHUP, SIG_IGN);
    AtomicFile::removeTemporariesOnSignals();
    ::raise(SIGHUP);
    ::_exit(7);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

// Runs every TEST_P above twice, with false for the unnamed file and true for the named one; the
// suffix shows in the test's name.
INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicFileTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Named" : "Unnamed";
                         });

}  // namespace
