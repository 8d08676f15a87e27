// Helpers shared by the fuzz targets: property checks that abort, quiet standard output, and a
// scratch file that holds the current input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

/// Aborts with a message when `cond` does not hold; libFuzzer then keeps the input.
#define ZB_FUZZ_CHECK(cond, what)                                                            \
  do {                                                                                       \
    if (!(cond)) {                                                                           \
      std::fprintf(stderr, "%s:%d: property violated: %s (%s)\n", __FILE__, __LINE__, #cond, \
                   std::string(what).c_str());                                               \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

namespace zbfuzz {

/// Sends standard output (reader warnings) to /dev/null; libFuzzer reports on standard error.
inline void silenceStdout() {
  int fd = ::open("/dev/null", O_WRONLY);
  if (fd >= 0) {
    ::dup2(fd, 1);
    ::close(fd);
  }
}

/// A file of this process that holds one input at a time; removed at exit.
class ScratchFile {
 public:
  ScratchFile() {
    const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path_ = std::string(dir) + "/zbfuzz-" + std::to_string(::getpid()) + ".bib";
  }
  ~ScratchFile() { ::unlink(path_.c_str()); }
  const std::string& write(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    ZB_FUZZ_CHECK(f != nullptr, path_);
    if (size > 0) ZB_FUZZ_CHECK(std::fwrite(data, 1, size, f) == size, path_);
    std::fclose(f);
    return path_;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zbfuzz
