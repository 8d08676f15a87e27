// Writing a file through a temporary file and an atomic rename.
#include "norvane/io/atomicfile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace nrv {

namespace {

// Temporary files a signal handler may have to remove; fixed slots, since a handler may not
// allocate or lock.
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

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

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

std::string failure(const std::string& path, const char* what, int err) {
  return "cannot write " + path + ": " + what + (err ? std::string(": ") + std::strerror(err) : "");
}

mode_t newFileMode(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  std::string::size_type slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // A dot name, so that the half-written file stays out of listings and globs of the target.
  std::vector<char> name(dir.begin(), dir.end());
  std::string tail = "." + base + ".tmp-XXXXXX";
  name.insert(name.end(), tail.begin(), tail.end());
  name.push_back('\0');
  int createError = 0;
  {
    TerminationSignalsHeld held;
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) {
      tmp_ = name.data();
      claimSlot(tmp_);
    } else {
      createError = errno;
    }
  }
  if (fd_ < 0)
    throw std::runtime_error(failure(path, "cannot create a temporary file", createError));
  if (::fchmod(fd_, newFileMode(path)) != 0) {
    int err = errno;
    discard();
    throw std::runtime_error(failure(path, "cannot set the mode", err));
  }
  out_.open(tmp_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    discard();
    throw std::runtime_error(failure(path, "cannot open the temporary file", 0));
  }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::commit() {
  if (tmp_.empty()) throw std::runtime_error(failure(path_, "already committed or discarded", 0));
  out_.flush();
  bool written = out_.good();
  out_.close();
  if (!written || out_.fail()) {
    discard();
    throw std::runtime_error(failure(path_, "write failed", errno));
  }
  // The data must be on disk before the name points at it, or a crash could leave an empty file.
  if (::fsync(fd_) != 0) {
    int err = errno;
    discard();
    throw std::runtime_error(failure(path_, "sync failed", err));
  }
  if (::rename(tmp_.c_str(), path_.c_str()) != 0) {
    int err = errno;
    discard();
    throw std::runtime_error(failure(path_, "rename failed", err));
  }
  releaseSlot(tmp_);
  tmp_.clear();
  ::close(fd_);
  fd_ = -1;
}

void AtomicFile::discard() {
  if (out_.is_open()) out_.close();
  if (!tmp_.empty()) {
    ::unlink(tmp_.c_str());
    releaseSlot(tmp_);
    tmp_.clear();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void AtomicFile::removeTemporariesOnSignals() {
  for (int sig : kTerminationSignals) std::signal(sig, removeTemporariesAndDie);
}

}  // namespace nrv
