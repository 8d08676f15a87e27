// Byte strings made fit for the text formats that cannot carry every byte: XML, DOT and the
// one-line fields of Pajek and VOSviewer. JSON keeps every byte (bytetext/jsonstring.h); the
// checks of UTF-8 are bytetext/utf8.h.
#pragma once

#include <cstddef>
#include <string>

namespace nrv {
namespace io {

/// `s` made fit for XML 1.0 character data and attributes (escaping of markup is left to the
/// XML writer): invalid UTF-8 bytes, control characters other than tab, line feed and carriage
/// return, and U+FFFE/U+FFFF become U+FFFD.
std::string xmlText(const std::string& s);

/// Appends xmlText(s) to `out` with its markup escaped as an XML writer escapes character data
/// (`&`, `<`, `>`) or, with `attribute`, a double-quoted attribute value (`&`, `<`, `"`, tab and
/// line feed); carriage returns as "&#13;" in both, as a reader would turn a raw one into a line
/// feed.
void appendXmlEscaped(std::string& out, const std::string& s, bool attribute);

/// `s` made one line of valid UTF-8, for tab-separated and line-based formats: invalid bytes
/// become U+FFFD, tabs, line breaks and other control characters a space.
std::string oneLineText(const std::string& s);

/// The most bytes between the quotes of a DOT string: Graphviz refuses a whole file with a
/// string of some 16,384 bytes.
constexpr std::size_t kDotStringBytes = 16000;

/// `s` as a Graphviz double-quoted string with quotes: valid UTF-8, quotes and backslashes
/// escaped, a line break (LF, CR or CR LF) as \n, tabs as they are, other controls and invalid
/// bytes as U+FFFD; cut with an ellipsis where it would pass kDotStringBytes.
std::string dotQuote(const std::string& s);

}  // namespace io
}  // namespace nrv
