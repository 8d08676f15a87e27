// The command line's progress bar.
#include "norvane/cli/progressbar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace nrv {
namespace cli {

// The terminal check is made once; later calls rely on the stored answer.
TerminalProgress::TerminalProgress() : terminal_(isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() { finish(); }

ProgressState TerminalProgress::progress(int step, int maxStep) {
  if (terminal_ && maxStep > 0) {
    // The 100.0 makes the product floating point, so large steps cannot overflow an int. Fractions
    // are cut: step 2 of 3 gives 66.
    int percent = static_cast<int>(100.0 * std::clamp(step, 0, maxStep) / maxStep);
    // Redrawing only on a visible change keeps a million small steps cheap.
    if (percent != percent_) {
      percent_ = percent;
      draw();
    }
  }
  return PluginProgress::progress(step, maxStep);
}

void TerminalProgress::setComment(const std::string& comment) {
  PluginProgress::setComment(comment);
  // Before the first progress step there is no percentage to draw.
  if (terminal_ && percent_ >= 0) draw();
}

void TerminalProgress::draw() {
  const int width = 30;
  // Integer division rounds down: 66% fills 19 of 30 places.
  int filled = percent_ * width / 100;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(width - filled), '.');
  std::string comment = getComment().substr(0, 40);
  // Returns to the line's start and clears it, so a shorter comment leaves no remains.
  std::fprintf(stderr, "\r\033[K[%s] %3d%% %s", bar.c_str(), percent_, comment.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void TerminalProgress::finish() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
  // Resetting the percentage lets a later run draw even at the same value.
  percent_ = -1;
}

}  // namespace cli
}  // namespace nrv
