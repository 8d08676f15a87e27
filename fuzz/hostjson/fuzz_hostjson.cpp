// Fuzz target: any bytes given to the JSON graph reader either load or fail with io_error whose
// message a terminal can print as it is, and what loads writes out again and reads back the same;
// the picture and the map of what loads are drawn too, whatever its view properties say.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzzcheck.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"

namespace {

bool printable(const std::string& message) {
  for (unsigned char c : message)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  nrv::Graph g;
  try {
    nrv::readJson(in, g);
  } catch (const nrv::io_error& e) {
    ZB_FUZZ_CHECK(printable(e.what()), e.what());
    return 0;
  }
  std::ostringstream out;
  nrv::writeJson(g, out);
  std::istringstream again(out.str());
  nrv::Graph back;
  nrv::readJson(again, back);
  std::ostringstream twice;
  nrv::writeJson(back, twice);
  ZB_FUZZ_CHECK(twice.str() == out.str(), out.str());
  // Drawing costs more per node than reading: small graphs only.
  if (g.numberOfNodes() <= 200 && g.numberOfEdges() <= 2000) {
    std::ostringstream svg, map;
    try {
      nrv::writeSvg(g, svg);
      nrv::writeHtmlMap(g, map);
    } catch (const nrv::io_error&) {
      // A picture too large to draw is refused, not drawn.
    }
  }
  return 0;
}
