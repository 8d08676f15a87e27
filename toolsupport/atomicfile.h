// A file written in full or not at all, for both tools: readers of the target see its previous
// content or the complete new one, and a failed or killed run leaves nothing behind.
#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace toolsupport {

/// A file that could not be written: "cannot write PATH: STEP[: REASON]", REASON being the
/// system's word for it (as strerror gives it), kept apart for callers that word it otherwise.
class WriteError : public std::runtime_error {
 public:
  WriteError(const std::string& path, const std::string& step, int error);
  const std::string& path() const { return path_; }
  /// "No space left on device", or "" when the system gave no reason.
  const std::string& reason() const { return reason_; }

 private:
  std::string path_, reason_;
};

/// Writes `path` so that readers see either its previous content or the complete new one.
///
/// The content goes to a file without a name in the target's folder (O_TMPFILE), which gets
/// its name only once it is complete and on disk, so that even SIGKILL leaves nothing. Where
/// the file system cannot make such files, a dot-named temporary file beside the target takes
/// its place; removeTemporariesOnSignals() then removes it on the usual termination signals.
/// Destroying the object without a successful commit() leaves `path` untouched and removes
/// what was written. The new file gets the mode of the file it replaces, or 0666 less the
/// umask. A target that exists and is neither a file nor a folder (a device such as /dev/null,
/// a FIFO) is written into directly and never replaced. Not copyable.
class AtomicFile {
 public:
  /// Throws WriteError when nothing can be created in the target's folder.
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// The stream to write the content into (binary).
  std::ostream& stream() { return out_; }
  /// Makes the content the target's. Throws WriteError when writing, syncing or renaming fails;
  /// the target is then unchanged and the temporary content gone.
  void commit();
  /// Commits both or neither: when `second` cannot replace its target, `first`'s target gets
  /// its previous content back (on file systems that can exchange two names atomically; on
  /// others the two are replaced one after the other). Throws WriteError as commit() does.
  static void commitBoth(AtomicFile& first, AtomicFile& second);

  const std::string& path() const { return path_; }
  /// The name of the temporary file while it has one (the named fallback), else empty.
  const std::string& temporaryPath() const { return tmp_; }

  /// Installs handlers for the signals that end a process by default (SIGINT, SIGTERM, SIGHUP,
  /// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ, SIGXCPU, SIGPIPE, SIGVTALRM, SIGPROF) that
  /// remove the named temporary files of live objects before the process ends by the signal's
  /// default action. Signals the program ignores stay ignored. For programs, not libraries:
  /// call once, early.
  static void removeTemporariesOnSignals();

 private:
  class Buffer;
  void finish();
  void giveName();
  void discard();

  std::string path_;
  std::string tmp_;
  int fd_ = -1;
  bool unnamed_ = false;
  bool direct_ = false;
  std::unique_ptr<Buffer> buffer_;
  std::ostream out_;
};

}  // namespace toolsupport
