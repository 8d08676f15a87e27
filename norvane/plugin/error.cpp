// The host's error stream.
#include "norvane/plugin/error.h"

#include <iostream>

namespace nrv {
namespace {
// A null pointer here stands for standard error, and the choice is made at each call, so
// redirecting does not affect a reference obtained earlier.
std::ostream* errorStream = nullptr;
std::ostream* warningStream = nullptr;
}  // namespace

std::ostream& error() { return errorStream ? *errorStream : std::cerr; }

void setErrorStream(std::ostream* stream) { errorStream = stream; }

std::ostream& warning() { return warningStream ? *warningStream : std::cerr; }

void setWarningStream(std::ostream* stream) { warningStream = stream; }

}  // namespace nrv
