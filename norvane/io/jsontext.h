// What the JSON reader lends the other readers: single JSON values as text, the form the XML
// writers give compound values, read back; and the bytes of a document as messages show them.
#pragma once

#include <cmath>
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

/// Whether `v` converts to a finite float: up to FLT_MAX and what rounds down to it, such as
/// the shortest text of FLT_MAX, 3.4028235e+38.
inline bool fitsFloat(double v) { return std::fabs(v) < 0x1.ffffffp+127; }

/// `bytes` safe to print on a terminal: control characters (C1 and DEL included) and bytes
/// outside well-formed UTF-8 become 0xNN, as the .bib reader shows them; the rest is kept.
std::string shownBytes(const std::string& bytes);

}  // namespace io
}  // namespace nrv
