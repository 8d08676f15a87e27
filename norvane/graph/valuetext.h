// Conversions between property values and their text form, strict in both directions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "norvane/graph/color.h"
#include "norvane/graph/coord.h"

namespace nrv {

/// Each fromText parses the whole text (white space around it allowed) into `value` and returns
/// true; on any fault it returns false and leaves `value` untouched. Forms: int "-12" (32 bits),
/// double "1.5e3" (finite), bool "true"/"false", Color "(r,g,b,a)", Coord "(x,y,z)",
/// int vector "(1,2)", string vector "(\"a\",\"b\")" with backslash escapes; a string is taken
/// as it stands.
bool fromText(const std::string& text, std::string& value);
bool fromText(const std::string& text, int& value);
bool fromText(const std::string& text, double& value);
bool fromText(const std::string& text, bool& value);
bool fromText(const std::string& text, Color& value);
bool fromText(const std::string& text, Coord& value);
bool fromText(const std::string& text, std::vector<int>& value);
bool fromText(const std::string& text, std::vector<std::string>& value);

/// The shortest decimal text of `v` that reads back to exactly `v` (for finite values), with a
/// point whatever the process's locale.
std::string realText(double v);
std::string realText(float v);
/// `v` with `decimals` digits after the point, whatever the locale.
std::string fixedText(double v, int decimals);
/// A count as people read it in English texts: "1,942".
std::string groupedText(std::size_t n);

/// The text form that fromText reads back.
std::string toText(const std::string& value);
std::string toText(int value);
std::string toText(double value);
std::string toText(bool value);
std::string toText(const Color& value);
std::string toText(const Coord& value);
std::string toText(const std::vector<int>& value);
std::string toText(const std::vector<std::string>& value);

}  // namespace nrv
