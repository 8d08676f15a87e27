// Dispatch from a property to its concrete kind, shared by the writers.
#pragma once

#include "norvane/graph/property.h"

namespace nrv {
namespace io {

/// Calls `f(p)` with `p` as a reference to its concrete property class; false when `p` is null.
template <class F>
bool visitProperty(const PropertyInterface* p, F&& f) {
  return visitPropertyKind(p, [&](const auto* kind) { f(*kind); });
}

}  // namespace io
}  // namespace nrv
