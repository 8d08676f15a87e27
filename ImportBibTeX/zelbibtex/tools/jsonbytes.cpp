// Writes JSON documents whose strings are arbitrary bytes.
#include "jsonbytes.h"

#include "bytetext/jsonstring.h"

namespace zelbibtool {

namespace {

// Calls itself for nested values. `level` is the depth of `j`: with indent 2 and level 1 its
// members stand at four spaces and its closing bracket at two. The opening bracket goes wherever
// `out` ends, so the caller places it.
void write(std::string& out, const nlohmann::ordered_json& j, int indent, int level) {
  auto newline = [&](int depth) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<size_t>(indent) * static_cast<size_t>(depth), ' ');
  };
  if (j.is_object()) {
    // An empty object stays on one line whatever the indent, as does an empty array below.
    if (j.empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!first) out += ',';
      first = false;
      newline(level + 1);
      bytetext::appendJsonString(out, it.key());
      out += indent < 0 ? ":" : ": ";
      write(out, it.value(), indent, level + 1);
    }
    newline(level);
    out += '}';
  } else if (j.is_array()) {
    if (j.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    bool first = true;
    for (const auto& element : j) {
      if (!first) out += ',';
      first = false;
      newline(level + 1);
      write(out, element, indent, level + 1);
    }
    newline(level);
    out += ']';
  } else if (j.is_string()) {
    bytetext::appendJsonString(out, j.get_ref<const std::string&>());
  } else {
    // Only values without text of their own, such as numbers, booleans and null, get here. Strings
    // must not, since the library's dump throws on bytes that are not valid UTF-8.
    out += j.dump();
  }
}

}  // namespace

std::string jsonText(const nlohmann::ordered_json& doc, int indent, int level) {
  std::string out;
  write(out, doc, indent, level);
  return out;
}

}  // namespace zelbibtool
