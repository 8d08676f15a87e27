// The byte-exact JSON string form.
#include "bytetext/jsonstring.h"

#include "bytetext/utf8.h"

namespace bytetext {

namespace {

const char kHex[] = "0123456789abcdef";

void appendEscape(std::string& out, const char* prefix, unsigned char c) {
  out += prefix;
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

void appendJsonString(std::string& out, const std::string& bytes) {
  out.reserve(out.size() + bytes.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = sequenceLength(bytes, i);
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (len == 0) {
      appendEscape(out, "\\udc", c);
      ++i;
      continue;
    }
    if (len > 1) {
      out.append(bytes, i, len);
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      // DEL too: JSON would allow it raw, but it is invisible in a terminal or an editor.
      appendEscape(out, "\\u00", c);
    } else {
      out += static_cast<char>(c);
    }
    i += len;
  }
  out += '"';
}

std::string jsonString(const std::string& bytes) {
  std::string out;
  appendJsonString(out, bytes);
  return out;
}

}  // namespace bytetext
