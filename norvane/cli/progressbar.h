// The command line's one progress bar on standard error, and the progress objects that feed it.
#pragma once

#include <chrono>
#include <string>

#include "norvane/plugin/progress.h"

namespace nrv {
namespace cli {

/// A progress object whose steps the bar shows, one at a time: a comment begins a step named by
/// it, progress(step, maxStep) gives its percentage (maxStep 0: a count). A step is drawn once
/// it has run about a second, with its percentage or count and the seconds it has taken, and
/// only when standard error is a terminal and the import is not --quiet. With the variable
/// NORVANE_TIMINGS set, every step's seconds and the process's memory are written to standard
/// error when it ends.
class TerminalProgress : public PluginProgress {
 public:
  /// With a name, a step of that name begins now.
  explicit TerminalProgress(std::string step = std::string());
  ~TerminalProgress() override;  // ends its step
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  ProgressState progress(int step, int maxStep) override;
  void setComment(const std::string& comment) override;
  /// Removes the bar, for a message or at the end of the work; the step goes on (for its
  /// timing) and is drawn again at its next report.
  void finish();
  /// Removes the bar for a message written next; it comes back a moment later.
  void pause();

  /// No bar for the rest of the process (--quiet); timings are still written when asked.
  static void setQuiet(bool quiet);

 private:
  std::string step_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace cli
}  // namespace nrv
