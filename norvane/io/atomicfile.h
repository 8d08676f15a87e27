// A file written in full or not at all: the bytes go to a temporary file beside the target,
// which replaces the target only once it is complete.
#pragma once

#include <fstream>
#include <string>

namespace nrv {

/// Writes `path` so that readers see either its previous content or the complete new one.
///
/// The constructor creates a temporary file in the target's folder (same file system, so the
/// final rename is atomic); `stream()` writes into it; `commit()` flushes it to disk and renames
/// it over `path`. Destroying the object without a successful `commit()` removes the temporary
/// file and leaves `path` untouched. The new file gets the mode of the file it replaces, or the
/// usual mode for a new file (0666 less the umask). Not copyable.
class AtomicFile {
 public:
  /// Throws std::runtime_error ("cannot write <path>: <reason>") when no temporary file can be
  /// made in the target's folder.
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// The stream to write the content into (binary).
  std::ostream& stream() { return out_; }
  /// Makes the content the target's. Throws std::runtime_error when writing, syncing or renaming
  /// fails; the target is then unchanged and the temporary file removed.
  void commit();

  const std::string& path() const { return path_; }
  /// The temporary file's path while it exists, else empty.
  const std::string& temporaryPath() const { return tmp_; }

  /// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the temporary files of live
  /// AtomicFile objects before the process ends by the signal's default action. For programs,
  /// not for libraries: call once, early.
  static void removeTemporariesOnSignals();

 private:
  void discard();

  std::string path_;
  std::string tmp_;
  int fd_ = -1;
  std::ofstream out_;
};

}  // namespace nrv
