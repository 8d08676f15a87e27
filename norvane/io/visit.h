// Dispatch from a property to its concrete kind, shared by the writers.
#pragma once

#include "norvane/graph/property.h"

namespace nrv {
namespace io {

/// Calls `f(p)` with `p` cast to its concrete property class; returns false for a kind not
/// listed here.
template <class F>
bool visitProperty(const PropertyInterface* p, F&& f) {
  if (auto* s = dynamic_cast<const StringProperty*>(p)) return f(*s), true;
  if (auto* i = dynamic_cast<const IntegerProperty*>(p)) return f(*i), true;
  if (auto* d = dynamic_cast<const DoubleProperty*>(p)) return f(*d), true;
  if (auto* b = dynamic_cast<const BooleanProperty*>(p)) return f(*b), true;
  if (auto* c = dynamic_cast<const ColorProperty*>(p)) return f(*c), true;
  if (auto* l = dynamic_cast<const LayoutProperty*>(p)) return f(*l), true;
  if (auto* iv = dynamic_cast<const IntegerVectorProperty*>(p)) return f(*iv), true;
  if (auto* sv = dynamic_cast<const StringVectorProperty*>(p)) return f(*sv), true;
  return false;
}

}  // namespace io
}  // namespace nrv
