// Points, a small complex number type and the deterministic random source of the layout core.
#ifndef NORVANE_LAYOUT_FM3_GEOMETRY_H
#define NORVANE_LAYOUT_FM3_GEOMETRY_H

#include <cmath>
#include <cstdint>

namespace nrv {
namespace fm3 {

/// A position or a force in the plane.
struct Point {
  double x = 0;
  double y = 0;
};

/// Complex arithmetic without the NaN recovery of std::complex, which costs a call per product.
struct Complex {
  double re = 0;
  double im = 0;
};

inline Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex operator*(Complex a, Complex b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Complex operator*(double s, Complex a) { return {s * a.re, s * a.im}; }
inline Complex& operator+=(Complex& a, Complex b) {
  a.re += b.re;
  a.im += b.im;
  return a;
}
/// 1 / z; the caller keeps z away from zero.
inline Complex inverse(Complex z) {
  double n = z.re * z.re + z.im * z.im;
  return {z.re / n, -z.im / n};
}

/// A small, portable pseudo-random generator (splitmix64), so that a seed gives the same
/// layout with every standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  /// The next 64 random bits.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  /// Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  /// Uniform in [0, bound); bound > 0.
  unsigned below(unsigned bound) { return static_cast<unsigned>(uniform() * bound); }

 private:
  std::uint64_t state_;
};

}  // namespace fm3
}  // namespace nrv

#endif
