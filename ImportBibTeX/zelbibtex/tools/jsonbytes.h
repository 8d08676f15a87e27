// JSON documents whose strings are byte strings, written in the byte-exact string form.
#ifndef ZELBIBTEX_TOOLS_JSONBYTES_H
#define ZELBIBTEX_TOOLS_JSONBYTES_H

#include <nlohmann/json.hpp>
#include <string>

namespace zelbibtool {

/// `doc` as JSON text with every string (values and keys) written as `bytetext::jsonString` writes
/// them.
///
/// `indent` < 0 writes everything on one line; otherwise nested values are indented by that
/// many spaces per level, the document itself standing at `level` (for a value written inside
/// a document that is streamed part by part).
std::string jsonText(const nlohmann::ordered_json& doc, int indent = -1, int level = 0);

}  // namespace zelbibtool

#endif
