// Reading textures within the allowed places.
#include "norvane/io/textures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace nrv {
namespace {

// Reads texture bytes either from Qt resources or from one folder that the user allows.
// allowTextureFolder stores that folder in canonical form, and folderMutex guards it because
// readers and the setter share it. readTexture takes a copy of it, resolves the requested path,
// compares both with inside() and only then reads the file. A refused or failed read comes back as
// an empty string, not as an exception.
std::mutex folderMutex;
std::string allowedFolder;  // canonical, or empty

// Whether `path` (canonical) lies inside `folder` (canonical).
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  // Compares whole path components, so "/a/pics2/x.png" is not inside "/a/pics" although the text
  // starts alike. The folder itself does not count as inside.
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    if (p == path.end() || *p != *f) return false;
  return p != path.end();
}

std::string readResource(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(kMaxTextureBytes))
    return "";
  const QByteArray bytes = file.read(static_cast<qint64>(kMaxTextureBytes));
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string readRegularFile(const std::string& path) {
  // Non-blocking, so that opening a FIFO returns at once; the type is checked on the open file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return "";
  std::string bytes;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<unsigned long long>(st.st_size) <= kMaxTextureBytes) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // A file that shrank while being read ends the loop early, and this drops the unread zero
    // bytes.
    bytes.resize(got);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

void allowTextureFolder(const std::string& folder) {
  std::string canonical;
  if (!folder.empty()) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(p, ec))
      throw std::runtime_error("the texture folder \"" + folder + "\" is not a folder");
    canonical = p.string();
  }
  // The path is resolved before locking, so a throw above leaves the earlier folder in force.
  std::lock_guard<std::mutex> lock(folderMutex);
  allowedFolder = canonical;
}

std::string textureFolder() {
  std::lock_guard<std::mutex> lock(folderMutex);
  return allowedFolder;
}

std::string readTexture(const std::string& path) {
  if (path.rfind(":/", 0) == 0) return readResource(path);
  const std::string folder = textureFolder();
  if (folder.empty() || path.empty()) return "";
  std::filesystem::path file(path);
  // An absolute path skips this join but still has to pass inside().
  if (file.is_relative()) file = std::filesystem::path(folder) / file;
  std::error_code ec;
  // Links and ".." are resolved before the comparison, so a path is judged by where it ends; a
  // missing file sets ec.
  const std::filesystem::path real = std::filesystem::canonical(file, ec);
  if (ec || !inside(real, folder)) return "";
  return readRegularFile(real.string());
}

}  // namespace nrv
