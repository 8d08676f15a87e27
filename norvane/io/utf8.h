// Byte-string cleaning for the formats that cannot carry every byte (JSON keeps them all).
#pragma once

#include <string>

namespace nrv {
namespace io {

/// `s` as a JSON string literal that can stand inside an HTML <script> element: invalid UTF-8
/// bytes become U+FFFD, and `<`, `>`, `&`, U+2028 and U+2029 are \u escapes as well as the
/// controls, so that no text closes the element or opens a comment.
std::string scriptJsonQuote(const std::string& s);

/// `s` made fit for XML 1.0 character data and attributes (escaping of markup is left to the
/// XML writer): invalid UTF-8 bytes, control characters other than tab, line feed and carriage
/// return, and U+FFFE/U+FFFF become U+FFFD.
std::string xmlText(const std::string& s);

/// `s` made one line of valid UTF-8, for tab-separated and line-based formats: invalid bytes
/// become U+FFFD, tabs, line breaks and other control characters a space.
std::string oneLineText(const std::string& s);

/// `s` as a Graphviz double-quoted string with quotes: valid UTF-8, quotes and backslashes
/// escaped, line breaks as \n, other controls and invalid bytes as U+FFFD.
std::string dotQuote(const std::string& s);

}  // namespace io
}  // namespace nrv
