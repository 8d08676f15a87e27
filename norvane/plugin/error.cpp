// The host's error stream.
#include "norvane/plugin/error.h"

#include <iostream>

namespace nrv {
namespace {
std::ostream* errorStream = nullptr;
}

std::ostream& error() { return errorStream ? *errorStream : std::cerr; }

void setErrorStream(std::ostream* stream) { errorStream = stream; }

}  // namespace nrv
