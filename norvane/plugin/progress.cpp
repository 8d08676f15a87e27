// The silent progress object.
#include "norvane/plugin/progress.h"

namespace nrv {

PluginProgress::~PluginProgress() = default;

ProgressState PluginProgress::progress(int, int) { return state_; }

}  // namespace nrv
