// A compact text form of a bibliography file, for comparing reads in tests.
#ifndef ZELBIBTEX_TESTS_BIBDUMP_H
#define ZELBIBTEX_TESTS_BIBDUMP_H

#include <algorithm>
#include <string>
#include <vector>

#include "zelbibtex/file.h"

namespace zelbibtest {

// For the parts of fields, strings and preambles alike.
template <class Parts>
std::string partsDump(const Parts& parts) {
  std::string out;
  for (const zelbib::ValuePart& p : parts) {
    if (!out.empty()) out += " # ";
    switch (p.type()) {
      case zelbib::Braced:
        out += "{" + p.content() + "}";
        break;
      case zelbib::Quoted:
        out += "\"" + p.content() + "\"";
        break;
      case zelbib::Number:
      case zelbib::String:
        out += p.content();
        break;
    }
  }
  return out;
}

// type(key){field=parts,...} per entry, then @string(name=parts) and @preamble(parts); only the
// fields named in `shown` (lower-cased) when it is given.
inline std::string dump(const zelbib::File& f, const std::vector<std::string>* shown = nullptr) {
  std::string out;
  auto add = [&out](const std::string& s) {
    if (!out.empty()) out += " ";
    out += s;
  };
  for (const zelbib::FileEntry& e : f.entries()) {
    std::string s = e.type() + "(" + e.key() + "){";
    bool first = true;
    for (const auto& kv : e.fields()) {
      if (shown != nullptr && std::find(shown->begin(), shown->end(), kv.first) == shown->end())
        continue;
      s += (first ? "" : ",") + kv.first + "=" + partsDump(kv.second.valueParts());
      first = false;
    }
    add(s + "}");
  }
  for (const auto& kv : f.strings()) add("@string(" + kv.first + "=" + partsDump(kv.second) + ")");
  for (const auto& c : f.preambleComponents()) add("@preamble(" + partsDump(c) + ")");
  return out;
}

}  // namespace zelbibtest

#endif
