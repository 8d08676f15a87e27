// Fuzz target: any bytes given to the GraphML and GEXF readers either load or fail with
// io_error whose message a terminal can print as it is, and what loads writes out again, its
// GraphML well-formed XML.
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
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
    nrv::writeGexf(g, out);
    std::ostringstream graphml;
    nrv::writeGraphML(g, graphml);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_string(graphml.str().c_str());
    ZB_FUZZ_CHECK(parsed, parsed.description());
  }
  return 0;
}
