// The JSON graph format, written as a stream so that a big graph is never held twice.
#include <cmath>
#include <ostream>
#include <string>

#include "bytetext/jsonstring.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/io/visit.h"

namespace nrv {
namespace {

void put(std::string& out, const std::string& v) { bytetext::appendJsonString(out, v); }
void put(std::string& out, int v) { out += std::to_string(v); }
void put(std::string& out, bool v) { out += v ? "true" : "false"; }
// JSON has no NaN or infinity; such values (never made by text conversion) are written null.
template <class Real>
void putReal(std::string& out, Real v) {
  out += std::isfinite(v) ? realText(v) : "null";
}
void put(std::string& out, double v) { putReal(out, v); }
void put(std::string& out, const Color& c) {
  out += "[" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
         ", " + std::to_string(c.a) + "]";
}
void put(std::string& out, const Coord& c) {
  out += '[';
  putReal(out, c.x);
  out += ", ";
  putReal(out, c.y);
  out += ", ";
  putReal(out, c.z);
  out += ']';
}
template <class T>
void put(std::string& out, const std::vector<T>& v) {
  out += '[';
  for (size_t k = 0; k < v.size(); ++k) {
    if (k) out += ", ";
    put(out, v[k]);
  }
  out += ']';
}

// Flushes the buffer now and then, so that a big graph never sits twice in memory.
void flushIfFull(std::string& buf, std::ostream& out) {
  if (buf.size() > (1u << 20)) {
    out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
    buf.clear();
  }
}

template <class P>
void writeProperty(const Graph& g, const P& p, std::string& buf, std::ostream& out) {
  buf += "{\"name\": ";
  put(buf, p.getName());
  buf += ", \"type\": \"" + p.getTypename() + "\", \"nodeDefault\": ";
  put(buf, p.getNodeDefaultValue());
  buf += ", \"edgeDefault\": ";
  put(buf, p.getEdgeDefaultValue());
  buf += ",\n   \"nodes\": {";
  bool first = true;
  for (node n : g.nodes()) {
    if (p.nodeValueIsDefault(n)) continue;
    buf += first ? "\"" : ", \"";
    first = false;
    buf += std::to_string(n.id) + "\": ";
    put(buf, p.getNodeValue(n));
    flushIfFull(buf, out);
  }
  buf += "},\n   \"edges\": {";
  first = true;
  for (edge e : g.edges()) {
    if (p.edgeValueIsDefault(e)) continue;
    buf += first ? "\"" : ", \"";
    first = false;
    buf += std::to_string(e.id) + "\": ";
    put(buf, p.getEdgeValue(e));
    flushIfFull(buf, out);
  }
  buf += "}}";
}

}  // namespace

void writeJson(const Graph& g, std::ostream& out, const DrawingView&) {
  // The mark is written only when it differs from the default, like every other value.
  std::string buf = g.isDirected() ? "{\"nodes\": [" : "{\"directed\": false,\n \"nodes\": [";
  bool first = true;
  for (node n : g.nodes()) {
    if (!first) buf += ", ";
    first = false;
    buf += std::to_string(n.id);
    flushIfFull(buf, out);
  }
  buf += "],\n \"edges\": [";
  first = true;
  for (edge e : g.edges()) {
    buf += first ? "\n  " : ",\n  ";
    first = false;
    buf += "{\"id\": " + std::to_string(e.id) + ", \"source\": " + std::to_string(g.source(e).id) +
           ", \"target\": " + std::to_string(g.target(e).id) + "}";
    flushIfFull(buf, out);
  }
  buf += "],\n \"properties\": [";
  first = true;
  for (const std::string& name : g.getPropertyNames()) {
    buf += first ? "\n  " : ",\n  ";
    first = false;
    io::visitProperty(g.getProperty(name), [&](const auto& p) { writeProperty(g, p, buf, out); });
  }
  buf += "]}\n";
  out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
}

}  // namespace nrv
