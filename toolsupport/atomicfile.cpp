// Writing a file through an unnamed (or, failing that, a dot-named) temporary file.
#include "toolsupport/atomicfile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <streambuf>
#include <vector>

namespace toolsupport {

namespace {

// Named temporary files a signal handler may have to remove; fixed slots, since a handler may
// not allocate or lock.
constexpr int kSlots = 16;
constexpr size_t kPathMax = 4096;
char slotPaths[kSlots][kPathMax];
std::atomic<bool> slotClaimed[kSlots];
std::atomic<bool> slotReady[kSlots];

void claimSlot(const std::string& p) {
  if (p.size() >= kPathMax) return;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (slotClaimed[i].compare_exchange_strong(expected, true)) {
      std::memcpy(slotPaths[i], p.c_str(), p.size() + 1);
      slotReady[i].store(true);
      return;
    }
  }
}

void releaseSlot(const std::string& p) {
  for (int i = 0; i < kSlots; ++i) {
    if (slotReady[i].load() && p == slotPaths[i]) {
      slotReady[i].store(false);
      slotClaimed[i].store(false);
      return;
    }
  }
}

constexpr int kTerminationSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1,   SIGUSR2,
                                       SIGALRM, SIGXFSZ, SIGXCPU, SIGPIPE, SIGVTALRM, SIGPROF};

// Holds back the signals that remove temporaries while a temporary file exists but is not yet
// in its slot: one arriving in between is then handled once the file can be found.
class TerminationSignalsHeld {
 public:
  TerminationSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kTerminationSignals) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~TerminationSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
  TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

extern "C" void removeTemporariesAndDie(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (slotReady[i].load()) ::unlink(slotPaths[i]);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

mode_t newFileMode(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string folderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// ".NAME.tmp-" beside the target: a dot name keeps a half-written file out of listings and globs.
std::string temporaryPrefix(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return dir + "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
}

std::string randomSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static thread_local std::mt19937_64 random(std::random_device{}() ^
                                             static_cast<unsigned long>(::getpid()));
  std::string s(6, 'x');
  for (char& c : s) c = kLetters[random() % (sizeof kLetters - 1)];
  return s;
}

// Test builds only: the tests that kill the writer stop it here, where its file exists, and
// can make it take the named fallback.
void pauseForTests() {
#ifdef ZB_TEST_HOOKS
  if (std::getenv("ZB_TEST_ATOMICFILE_PAUSE") != nullptr) std::raise(SIGSTOP);
#endif
}

bool unnamedAllowed() {
#ifdef ZB_TEST_HOOKS
  if (std::getenv("ZB_TEST_ATOMICFILE_NAMED") != nullptr) return false;
#endif
  // The unnamed file gets its name through its /proc entry.
  return ::access("/proc/self/fd", X_OK) == 0;
}

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

WriteError::WriteError(const std::string& path, const std::string& step, int error)
    : std::runtime_error("cannot write " + path + ": " + step +
                         (error ? std::string(": ") + std::strerror(error) : "")),
      path_(path),
      reason_(error ? std::strerror(error) : "") {}

// Writes straight to the descriptor and keeps the system's reason when that fails.
class AtomicFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd), data_(1 << 16) {
    setp(data_.data(), data_.data() + data_.size());
  }
  int error() const { return error_; }

 protected:
  int overflow(int c) override {
    if (!drain()) return traits_type::eof();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const char* p = pbase();
    while (p < pptr()) {
      const ssize_t n = ::write(fd_, p, static_cast<size_t>(pptr() - p));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return false;
      }
      p += n;
      written_ += static_cast<std::uint64_t>(n);
    }
    setp(data_.data(), data_.data() + data_.size());
    // The disk starts on what is written while the rest is made, so that the sync before the
    // name is given waits for the last stretch only. A hint: what fails here, fsync reports.
    if (written_ - handedOn_ >= kStretch) {
      ::sync_file_range(fd_, static_cast<off_t>(handedOn_),
                        static_cast<off_t>(written_ - handedOn_), SYNC_FILE_RANGE_WRITE);
      handedOn_ = written_;
    }
    return true;
  }

  static constexpr std::uint64_t kStretch = 8 << 20;
  int fd_;
  std::vector<char> data_;
  int error_ = 0;
  std::uint64_t written_ = 0, handedOn_ = 0;
};

AtomicFile::AtomicFile(const std::string& path) : path_(path), out_(nullptr) {
  // A device, FIFO or socket (/dev/null, /dev/stdout) is written into as it is: replacing it by
  // a file would break it for every program, and it holds no content to keep.
  struct stat target;
  if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throw WriteError(path, "cannot open", errno);
    direct_ = true;
    buffer_ = std::make_unique<Buffer>(fd_);
    out_.rdbuf(buffer_.get());
    return;
  }
  const mode_t mode = newFileMode(path);
  int createError = 0;
#ifdef O_TMPFILE
  if (unnamedAllowed()) {
    fd_ = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    unnamed_ = fd_ >= 0;
    createError = errno;
  }
#endif
  if (fd_ < 0) {
    // Where the file system has no unnamed files (or the folder is missing, which the named
    // attempt reports in its own words).
    const std::string prefix = temporaryPrefix(path);
    std::vector<char> name(prefix.begin(), prefix.end());
    for (char c : std::string("XXXXXX")) name.push_back(c);
    name.push_back('\0');
    TerminationSignalsHeld held;
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) {
      tmp_ = name.data();
      claimSlot(tmp_);
    } else {
      createError = errno;
    }
  }
  if (fd_ < 0) throw WriteError(path, "cannot create a temporary file", createError);
  if (::fchmod(fd_, mode) != 0) {
    int err = errno;
    discard();
    throw WriteError(path, "cannot set the mode", err);
  }
  buffer_ = std::make_unique<Buffer>(fd_);
  out_.rdbuf(buffer_.get());
  pauseForTests();
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::finish() {
  if (fd_ < 0) throw WriteError(path_, "already committed or discarded", 0);
  out_.flush();
  if (!out_.good()) {
    const int err = buffer_->error();
    discard();
    throw WriteError(path_, "write failed", err);
  }
  // The data must be on disk before the name points at it, or a crash could leave an empty file.
  if (!direct_ && ::fsync(fd_) != 0) {
    int err = errno;
    discard();
    throw WriteError(path_, "sync failed", err);
  }
}

void AtomicFile::giveName() {
  if (!unnamed_) return;
  const std::string prefix = temporaryPrefix(path_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + randomSuffix();
    TerminationSignalsHeld held;
    if (::linkat(AT_FDCWD, procPath(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      tmp_ = name;
      claimSlot(tmp_);
      unnamed_ = false;
      return;
    }
    if (errno != EEXIST) {
      int err = errno;
      discard();
      throw WriteError(path_, "cannot link the temporary file", err);
    }
  }
  discard();
  throw WriteError(path_, "cannot link the temporary file", EEXIST);
}

void AtomicFile::commit() {
  finish();
  if (direct_) {
    const int closed = ::close(fd_);
    const int err = errno;
    fd_ = -1;
    discard();
    if (closed != 0) throw WriteError(path_, "write failed", err);
    return;
  }
  // A target that does not exist yet is made by the link alone.
  if (unnamed_) {
    if (::linkat(AT_FDCWD, procPath(fd_).c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      discard();
      return;
    }
    if (errno != EEXIST) {
      int err = errno;
      discard();
      throw WriteError(path_, "cannot link the temporary file", err);
    }
    giveName();
  }
  if (::rename(tmp_.c_str(), path_.c_str()) != 0) {
    int err = errno;
    discard();
    throw WriteError(path_, "rename failed", err);
  }
  releaseSlot(tmp_);
  tmp_.clear();
  discard();
}

void AtomicFile::commitBoth(AtomicFile& first, AtomicFile& second) {
  if (first.direct_ || second.direct_) {
    // Nothing written into a device can be taken back.
    first.commit();
    second.commit();
    return;
  }
  first.finish();
  second.finish();
  first.giveName();
  second.giveName();
  // After the exchange, first's temporary name holds the previous content, to be put back.
  // A folder is never exchanged: renaming over it fails, and so must this.
  struct stat st;
  if (::lstat(first.path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    first.discard();
    second.discard();
    throw WriteError(first.path_, "rename failed", EISDIR);
  }
  bool exchanged = false, created = false;
  if (::renameat2(AT_FDCWD, first.tmp_.c_str(), AT_FDCWD, first.path_.c_str(), RENAME_EXCHANGE) ==
      0) {
    exchanged = true;
  } else {
    const bool missing = errno == ENOENT;
    if (::rename(first.tmp_.c_str(), first.path_.c_str()) != 0) {
      int err = errno;
      first.discard();
      second.discard();
      throw WriteError(first.path_, "rename failed", err);
    }
    created = missing;
    releaseSlot(first.tmp_);
    first.tmp_.clear();
  }
  if (::rename(second.tmp_.c_str(), second.path_.c_str()) != 0) {
    int err = errno;
    if (exchanged)
      ::renameat2(AT_FDCWD, first.tmp_.c_str(), AT_FDCWD, first.path_.c_str(), RENAME_EXCHANGE);
    else if (created)
      ::unlink(first.path_.c_str());
    first.discard();
    second.discard();
    throw WriteError(second.path_, "rename failed", err);
  }
  releaseSlot(second.tmp_);
  second.tmp_.clear();
  second.discard();
  first.discard();  // the previous content, when it was exchanged
}

void AtomicFile::discard() {
  out_.rdbuf(nullptr);
  if (!tmp_.empty()) {
    ::unlink(tmp_.c_str());
    releaseSlot(tmp_);
    tmp_.clear();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  unnamed_ = false;
  direct_ = false;
}

void AtomicFile::removeTemporariesOnSignals() {
  for (int sig : kTerminationSignals) {
    struct sigaction previous;
    if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    std::signal(sig, removeTemporariesAndDie);
  }
}

}  // namespace toolsupport
