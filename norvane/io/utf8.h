// The map writer's names for the escapers, until its rewrite moves it to escape.h and
// bytetext::JsonForm::Script; nothing else includes this header.
#pragma once

#include <string>

#include "bytetext/jsonstring.h"
#include "norvane/io/escape.h"

namespace nrv {
namespace io {

inline std::string scriptJsonQuote(const std::string& s) {
  return bytetext::jsonString(s, bytetext::JsonForm::Script);
}

}  // namespace io
}  // namespace nrv
