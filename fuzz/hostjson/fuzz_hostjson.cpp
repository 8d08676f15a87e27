// Fuzz target: any bytes given to the JSON graph reader either load or fail with io_error, and
// what loads writes out again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "norvane/graph/graph.h"
#include "norvane/io/export.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  nrv::Graph g;
  try {
    nrv::readJson(in, g);
  } catch (const nrv::io_error&) {
    return 0;
  }
  std::ostringstream out;
  nrv::writeJson(g, out);
  return 0;
}
