// A point or vector in three dimensions, the value of a layout.
#pragma once

#include <cmath>
#include <ostream>

namespace nrv {

/// A position in the plane (z is kept for the host's 3-D views and is 0 in our layouts).
struct Coord {
  float x = 0, y = 0, z = 0;

  Coord() = default;
  constexpr Coord(float xx, float yy, float zz = 0) : x(xx), y(yy), z(zz) {}

  bool operator==(const Coord& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Coord& o) const { return !(*this == o); }
  Coord operator+(const Coord& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Coord operator-(const Coord& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Coord operator*(float f) const { return {x * f, y * f, z * f}; }
  Coord& operator+=(const Coord& o) { return *this = *this + o; }
  Coord& operator-=(const Coord& o) { return *this = *this - o; }
  float norm() const { return std::sqrt(x * x + y * y + z * z); }
};

std::ostream& operator<<(std::ostream& os, const Coord& c);

}  // namespace nrv
