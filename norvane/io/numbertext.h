// Numbers as the line- and attribute-based formats write them.
#pragma once

#include <cmath>
#include <string>

#include "norvane/graph/valuetext.h"

namespace nrv {
namespace io {

/// An edge weight: whole numbers as integers (so an int weight reads as it was stored, 100000
/// and not 1e+05), others in their shortest exact form.
inline std::string weightText(double w) {
  if (std::abs(w) >= 1 && std::abs(w) < 9007199254740992.0 && w == std::floor(w))
    return std::to_string(static_cast<long long>(w));
  return realText(w);
}

}  // namespace io
}  // namespace nrv
