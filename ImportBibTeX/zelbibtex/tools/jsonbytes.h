// JSON text for byte strings: valid UTF-8 is kept, every other byte is written as \udcXX.
#ifndef ZELBIBTEX_TOOLS_JSONBYTES_H
#define ZELBIBTEX_TOOLS_JSONBYTES_H

#include <nlohmann/json.hpp>
#include <string>

namespace zelbibtool {

/// `bytes` as a JSON string literal (with its quotes).
///
/// Runs of valid UTF-8 are escaped as JSON requires; each byte outside a valid sequence
/// becomes the escape \udcXX, so that a surrogate-escape decoder restores the exact bytes.
std::string jsonString(const std::string& bytes);

/// `doc` as JSON text with every string (values and keys) written by `jsonString`.
///
/// `indent` < 0 writes everything on one line; otherwise nested values are indented by that
/// many spaces per level.
std::string jsonText(const nlohmann::ordered_json& doc, int indent = -1);

}  // namespace zelbibtool

#endif
