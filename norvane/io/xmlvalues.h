// Helpers shared by the XML writers: value texts and streaming of single elements.
#pragma once

#include <ostream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bytetext/jsonstring.h"
#include "norvane/graph/property.h"
#include "norvane/io/escape.h"

namespace nrv {
namespace io {

/// Lists as JSON array text, the form XML formats carry them in.
inline std::string jsonList(const std::vector<int>& v) {
  std::string out = "[";
  for (size_t k = 0; k < v.size(); ++k) out += (k ? ", " : "") + std::to_string(v[k]);
  return out + "]";
}
inline std::string jsonList(const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t k = 0; k < v.size(); ++k) out += (k ? ", " : "") + bytetext::jsonString(v[k]);
  return out + "]";
}

// A value in the text form of the XML formats; lists and compound values as JSON text.
inline std::string xmlValue(const std::string& v) { return xmlText(v); }
inline std::string xmlValue(int v) { return std::to_string(v); }
inline std::string xmlValue(double v) { return realText(v); }
inline std::string xmlValue(bool v) { return v ? "true" : "false"; }
inline std::string xmlValue(const Color& c) {
  return jsonList(std::vector<int>{c.r, c.g, c.b, c.a});
}
inline std::string xmlValue(const Coord& c) {
  return "[" + realText(c.x) + ", " + realText(c.y) + ", " + realText(c.z) + "]";
}
inline std::string xmlValue(const std::vector<int>& v) { return jsonList(v); }
inline std::string xmlValue(const std::vector<std::string>& v) { return xmlText(jsonList(v)); }

// Passes pugixml's output on with carriage returns as "&#13;": pugixml escapes them in attributes
// only, and a reader turns a raw one in text into a line feed. Indentation has none, so every CR
// here comes from a text.
class CrEscapingWriter : public pugi::xml_writer {
 public:
  explicit CrEscapingWriter(std::ostream& out) : out_(out) {}
  void write(const void* data, size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    size_t start = 0;
    for (size_t k = 0; k < size; ++k)
      if (bytes[k] == '\r') {
        out_.write(bytes + start, static_cast<std::streamsize>(k - start));
        out_ << "&#13;";
        start = k + 1;
      }
    out_.write(bytes + start, static_cast<std::streamsize>(size - start));
  }

 private:
  std::ostream& out_;
};

// Prints one element built in a scratch document, then drops it.
class ElementWriter {
 public:
  explicit ElementWriter(std::ostream& out) : out_(out) {}
  pugi::xml_node start(const char* name) {
    doc_.reset();
    return doc_.append_child(name);
  }
  void flush(unsigned depth) {
    doc_.first_child().print(out_, "  ", pugi::format_indent, pugi::encoding_utf8, depth);
  }

 private:
  CrEscapingWriter out_;
  pugi::xml_document doc_;
};

// A property with the key ids it got in one file.
struct Column {
  const PropertyInterface* p;
  std::string nodeKey, edgeKey;
};

inline bool isViewColor(const PropertyInterface* p) {
  return p->getName() == "viewColor" && dynamic_cast<const ColorProperty*>(p);
}
inline bool isViewLayout(const PropertyInterface* p) {
  return p->getName() == "viewLayout" && dynamic_cast<const LayoutProperty*>(p);
}

}  // namespace io
}  // namespace nrv
