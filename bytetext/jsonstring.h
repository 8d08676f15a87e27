// JSON string literals for byte strings, in the one form every JSON output of the project uses.
#pragma once

#include <string>

namespace bytetext {

/// Appends `bytes` to `out` as a JSON string literal with its quotes.
///
/// Well-formed UTF-8 is kept as it is; quotes, backslashes and control characters (DEL
/// included) are escaped; each byte outside well-formed UTF-8 becomes \udcXX, so that a
/// surrogate-escape decoder (Python: `.encode("utf-8", "surrogateescape")`) restores the exact
/// bytes.
void appendJsonString(std::string& out, const std::string& bytes);

/// `bytes` as a JSON string literal with its quotes (see `appendJsonString`).
std::string jsonString(const std::string& bytes);

}  // namespace bytetext
