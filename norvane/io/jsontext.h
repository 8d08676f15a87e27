// What the JSON reader lends the other readers: single JSON values as text, the form the XML
// writers give compound values, read back; and the bytes of a document as messages show them.
#pragma once

#include <string>
#include <vector>

#include "norvane/graph/color.h"
#include "norvane/graph/coord.h"

namespace nrv {
namespace io {

/// Reads `text`, one JSON value of the kind of `value` and nothing else; false, and `value`
/// untouched, when it is not one. Texts may carry bytes escaped as \udcXX (see utf8.h).
bool readJsonValue(const std::string& text, Color& value);
bool readJsonValue(const std::string& text, Coord& value);
bool readJsonValue(const std::string& text, std::vector<int>& value);
bool readJsonValue(const std::string& text, std::vector<std::string>& value);

/// `bytes` safe to print on a terminal: control characters (C1 and DEL included) and bytes
/// outside well-formed UTF-8 become 0xNN, as the .bib reader shows them; the rest is kept.
std::string shownBytes(const std::string& bytes);

}  // namespace io
}  // namespace nrv
