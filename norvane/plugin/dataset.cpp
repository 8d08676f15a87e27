// Named parameter values.
#include "norvane/plugin/dataset.h"

namespace nrv {

std::vector<std::string> DataSet::getKeys() const {
  std::vector<std::string> keys;
  for (const auto& kv : values_) keys.push_back(kv.first);
  return keys;
}

}  // namespace nrv
