// An RGBA colour value with the named colours the host offers.
#pragma once

#include <ostream>

namespace nrv {

/// A colour with 8-bit red, green, blue and alpha (255 is opaque) components.
struct Color {
  unsigned char r = 0, g = 0, b = 0, a = 255;

  Color() = default;
  constexpr Color(unsigned char red, unsigned char green, unsigned char blue,
                  unsigned char alpha = 255)
      : r(red), g(green), b(blue), a(alpha) {}

  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Color& o) const { return !(*this == o); }

  static const Color Black, White, Red, Green, Blue, Gray, Beige, Aquamarine;
};

std::ostream& operator<<(std::ostream& os, const Color& c);

}  // namespace nrv
