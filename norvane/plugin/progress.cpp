// The silent progress object and the error stream.
#include "norvane/plugin/progress.h"

#include <iostream>

#include "norvane/plugin/error.h"

namespace nrv {

PluginProgress::~PluginProgress() = default;

ProgressState PluginProgress::progress(int, int) { return state_; }

namespace {
std::ostream* errorStream = nullptr;
}

std::ostream& error() { return errorStream ? *errorStream : std::cerr; }

void setErrorStream(std::ostream* stream) { errorStream = stream; }

}  // namespace nrv
