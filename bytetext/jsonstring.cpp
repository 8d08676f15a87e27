// The JSON string forms.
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

// U+2028 and U+2029 end a line in older JavaScript, which a string literal may not hold.
bool isScriptLineSeparator(const std::string& bytes, std::size_t i, std::size_t len) {
  return len == 3 && bytes.compare(i, 2, "\xE2\x80") == 0 &&
         (bytes[i + 2] == '\xA8' || bytes[i + 2] == '\xA9');
}

}  // namespace

void appendJsonString(std::string& out, const std::string& bytes, JsonForm form) {
  const bool script = form == JsonForm::Script;
  out.reserve(out.size() + bytes.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = sequenceLength(bytes, i);
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (len == 0) {
      if (script)
        out += "\xEF\xBF\xBD";
      else
        appendEscape(out, "\\udc", c);
      ++i;
      continue;
    }
    if (len > 1) {
      if (script && isScriptLineSeparator(bytes, i, len))
        out += bytes[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      else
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
    } else if (c < 0x20 || c == 0x7F || (script && (c == '<' || c == '>' || c == '&'))) {
      // DEL too: JSON would allow it raw, but it is invisible in a terminal or an editor.
      appendEscape(out, "\\u00", c);
    } else {
      out += static_cast<char>(c);
    }
    i += len;
  }
  out += '"';
}

std::string jsonString(const std::string& bytes, JsonForm form) {
  std::string out;
  appendJsonString(out, bytes, form);
  return out;
}

}  // namespace bytetext
