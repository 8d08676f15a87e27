// Writes JSON documents whose strings are arbitrary bytes.
#include "jsonbytes.h"

#include <cstdio>

namespace zelbibtool {

namespace {

// Length of the well-formed UTF-8 sequence at `p` (no overlongs, surrogates or code points
// above U+10FFFF), or 0 when the byte there starts none.
size_t utf8Length(const unsigned char* p, const unsigned char* end) {
  unsigned char b = p[0];
  if (b < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<size_t>(end - p) < n) return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (size_t i = 2; i < n; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return n;
}

void appendValidRun(std::string& out, const std::string& run) {
  if (run.empty()) return;
  std::string quoted = nlohmann::json(run).dump();
  out.append(quoted, 1, quoted.size() - 2);
}

void write(std::string& out, const nlohmann::ordered_json& j, int indent, int level) {
  auto newline = [&](int depth) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<size_t>(indent) * static_cast<size_t>(depth), ' ');
  };
  if (j.is_object()) {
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
      out += jsonString(it.key());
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
    out += jsonString(j.get_ref<const std::string&>());
  } else {
    out += j.dump();
  }
}

}  // namespace

std::string jsonString(const std::string& bytes) {
  std::string out = "\"";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  std::string run;
  while (p < end) {
    size_t n = utf8Length(p, end);
    if (n > 0) {
      run.append(reinterpret_cast<const char*>(p), n);
      p += n;
      continue;
    }
    appendValidRun(out, run);
    run.clear();
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\udc%02x", *p);
    out += escape;
    ++p;
  }
  appendValidRun(out, run);
  out += '"';
  return out;
}

std::string jsonText(const nlohmann::ordered_json& doc, int indent) {
  std::string out;
  write(out, doc, indent, 0);
  return out;
}

}  // namespace zelbibtool
