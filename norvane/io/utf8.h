// Byte-string helpers for writers: UTF-8 validation and the escaping each format needs.
#pragma once

#include <cstddef>
#include <string>

namespace nrv {
namespace io {

/// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0 when the byte there
/// does not start one (stray continuation, overlong form, surrogate, past U+10FFFF, cut short).
size_t utf8SequenceLength(const std::string& s, size_t i);

/// `s` as a JSON string literal with quotes: valid UTF-8 kept, controls escaped, and each byte
/// outside valid UTF-8 written as \udcXX so that the exact bytes can be restored.
std::string jsonQuote(const std::string& s);

/// `s` as a JSON string literal that can stand inside an HTML <script> element: invalid UTF-8
/// bytes become U+FFFD, and `<`, `>`, `&`, U+2028 and U+2029 are \u escapes as well as the
/// controls, so that no text closes the element or opens a comment.
std::string scriptJsonQuote(const std::string& s);

/// `s` made fit for XML 1.0 character data and attributes (escaping of markup is left to the
/// XML writer): invalid UTF-8 bytes, control characters other than tab, line feed and carriage
/// return, and U+FFFE/U+FFFF become U+FFFD.
std::string xmlText(const std::string& s);

/// `s` as a Graphviz double-quoted string with quotes: valid UTF-8, quotes and backslashes
/// escaped, line breaks as \n, other controls and invalid bytes as U+FFFD.
std::string dotQuote(const std::string& s);

}  // namespace io
}  // namespace nrv
