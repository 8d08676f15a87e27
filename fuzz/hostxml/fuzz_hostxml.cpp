// Fuzz target: any bytes given to the GraphML and GEXF readers either load or fail with
// io_error whose message a terminal can print as it is, and what loads writes out again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzzcheck.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/io/graphreaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (auto* read : {nrv::readGraphML, nrv::readGexf}) {
    std::istringstream in(bytes);
    nrv::Graph g;
    try {
      read(in, g, "<fuzz>");
    } catch (const nrv::io_error& e) {
      for (unsigned char c : std::string(e.what())) ZB_FUZZ_CHECK(c >= 0x20 && c != 0x7F, e.what());
      continue;
    }
    std::ostringstream out;
    nrv::writeJson(g, out);
    nrv::writeGraphML(g, out);
    nrv::writeGexf(g, out);
  }
  return 0;
}
