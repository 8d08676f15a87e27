// A progress object that draws a bar on standard error when that is a terminal.
#pragma once

#include <string>

#include "norvane/plugin/progress.h"

namespace nrv {
namespace cli {

/// Silent unless standard error is a terminal; finish() removes the bar.
class TerminalProgress : public PluginProgress {
 public:
  TerminalProgress();
  ~TerminalProgress() override;
  ProgressState progress(int step, int maxStep) override;
  void setComment(const std::string& comment) override;
  void finish();

 private:
  void draw();
  bool terminal_;
  bool drawn_ = false;
  int percent_ = -1;
};

}  // namespace cli
}  // namespace nrv
