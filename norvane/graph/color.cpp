// Named colours and the text output of colours and coordinates.
#include "norvane/graph/color.h"

#include "norvane/graph/coord.h"
#include "norvane/graph/valuetext.h"

namespace nrv {

// Alpha is left at its default, opaque. The constexpr constructor lets these be set before any
// dynamic initialisation runs.
const Color Color::Black(0, 0, 0);
const Color Color::White(255, 255, 255);
const Color Color::Red(255, 0, 0);
const Color Color::Green(0, 255, 0);
const Color Color::Blue(0, 0, 255);
const Color Color::Gray(190, 190, 190);
const Color Color::Beige(245, 245, 220);
const Color Color::Aquamarine(127, 255, 212);

// Both operators use toText, so streams show the same text as the properties' string getters.
std::ostream& operator<<(std::ostream& os, const Color& c) { return os << toText(c); }
std::ostream& operator<<(std::ostream& os, const Coord& c) { return os << toText(c); }

}  // namespace nrv
