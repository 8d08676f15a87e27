// Files of the tests: the small ones kept in tests/data, the large shared ones, and reading a
// file back whole.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zbtest {

/// The whole file as bytes; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The files of one folder of tests/data: `fixture("valid/basic.bib")` is its path there.
class Fixtures {
 public:
  explicit Fixtures(std::string folder) : folder_(std::move(folder)) {}
  std::string operator()(const std::string& relative) const {
    return std::string(ZB_TEST_DATA_DIR) + "/" + folder_ + "/" + relative;
  }

 private:
  std::string folder_;
};

/// A file of the large shared data. Tests that read it are labelled shared-data and fail,
/// rather than skip, when it is not there: a run that asks for them must not pass without them.
inline std::string sharedData(const std::string& relative) {
  const std::string path = std::string(ZB_SHARED_DATA_DIR) + "/" + relative;
  if (!std::filesystem::is_regular_file(path))
    throw std::runtime_error(path + " is missing: the tests labelled shared-data need it (" +
                             "`ctest -LE shared-data` leaves them out)");
  return path;
}

}  // namespace zbtest
