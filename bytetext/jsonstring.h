// JSON string literals for byte strings: the one writer of every JSON string the project writes.
#pragma once

#include <string>

namespace bytetext {

/// What the JSON text is for.
enum class JsonForm {
  /// A JSON document (the host's JSON, the zelbib tool's): every byte can be restored.
  Exact,
  /// JSON inside an HTML <script> element: no text closes the element or opens a comment, and
  /// a page shows text, not bytes to restore.
  Script,
};

/// Appends `bytes` to `out` as a JSON string literal with its quotes.
///
/// Well-formed UTF-8 is kept as it is; quotes, backslashes and control characters (DEL
/// included) are escaped. Each byte outside well-formed UTF-8 becomes \udcXX in the Exact form,
/// so that a surrogate-escape decoder (Python: `.encode("utf-8", "surrogateescape")`) restores
/// the exact bytes, and U+FFFD in the Script form, which also writes `<`, `>`, `&`, U+2028 and
/// U+2029 as \u escapes.
void appendJsonString(std::string& out, const std::string& bytes, JsonForm form = JsonForm::Exact);

/// `bytes` as a JSON string literal with its quotes (see `appendJsonString`).
std::string jsonString(const std::string& bytes, JsonForm form = JsonForm::Exact);

}  // namespace bytetext
