// Parameter declarations.
#include "norvane/plugin/withparameter.h"

namespace nrv {

// Finds parameters by scanning in declaration order, so the first of equal names wins.
WithParameter::~WithParameter() = default;

const ParameterDescription* WithParameter::getParameter(const std::string& name) const {
  for (const auto& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace nrv
