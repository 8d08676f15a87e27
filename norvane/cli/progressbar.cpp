// The command line's progress bar: one per process, drawn by a thread of its own so that steps
// which cannot report (a library call that runs for a minute) still show their time.
#include "norvane/cli/progressbar.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "norvane/graph/valuetext.h"

namespace nrv {
namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

// Straight to the descriptor: the bar never waits on a stream another thread is writing.
void put(const std::string& text) {
  // write() may take only part of the text, so the loop goes on from where it stopped. A signal
  // means trying again, and any other error drops the rest, as a progress line is not worth
  // failing for.
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// The first `bytes` of `text`, not cutting a UTF-8 sequence.
std::string cut(const std::string& text, size_t bytes) {
  // A byte of the form 10xxxxxx continues a character, so the cut moves back to the byte that
  // starts it: if a two-byte character has its second byte at index 40, 39 bytes are kept. The
  // dots come on top of `bytes`.
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes) + "...";
}

// "1.2 GB resident, peak 1.5 GB" from /proc, or "" where there is none.
std::string memoryText() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return "";
  char line[256];
  // -1 marks a line not found. The file counts in KiB, and dividing by 1048576 gives GiB: 2097152
  // becomes 2.00.
  double rss = -1, peak = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    unsigned long kib = 0;
    if (std::sscanf(line, "VmRSS: %lu kB", &kib) == 1) rss = kib / 1048576.0;
    if (std::sscanf(line, "VmHWM: %lu kB", &kib) == 1) peak = kib / 1048576.0;
  }
  std::fclose(status);
  if (rss < 0 || peak < 0) return "";
  return ", " + fixedText(rss, 2) + " GiB resident, peak " + fixedText(peak, 2) + " GiB";
}

// Holds the one step that is shown, and the thread that draws it. The public methods take
// `mutex_`, while the private ones rely on it being held, apart from the constructor, the
// destructor and tick(), which takes it itself. Starting a new step closes the current one, so
// steps do not stack.
class Bar {
 public:
  static Bar& instance() {
    static Bar bar;
    return bar;
  }

  // Quiet stops the drawing only: the timing lines of close() still appear.
  void setQuiet(bool quiet) {
    std::lock_guard<std::mutex> lock(mutex_);
    quiet_ = quiet;
    if (quiet) wipe();
  }

  // Begins the step `name` of `owner`, ending the one before unless it is that same step.
  void begin(const void* owner, const std::string& name, Clock::time_point start) {
    std::lock_guard<std::mutex> lock(mutex_);
    beginLocked(owner, name, start);
  }

  // An outer step that reports after an inner one has taken over gets the bar back here, under its
  // own start time.
  void report(const void* owner, const std::string& name, Clock::time_point start, int step,
              int maxStep) {
    std::lock_guard<std::mutex> lock(mutex_);
    beginLocked(owner, name, start);
    step_ = step;
    maxStep_ = maxStep;
    hidden_ = false;
  }

  // The step stays active, so end() can still write its timing.
  void hide(const void* owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (active_ && owner_ == owner) hidden_ = true;
    wipe();
  }

  // Clears the line for text about to be printed. tick() draws nothing for the next 300 ms, so the
  // bar does not land in the middle of it.
  void pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    wipe();
    resume_ = Clock::now() + std::chrono::milliseconds(300);
  }

  void end(const void* owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    // If another step has taken over, it has already closed this one, and closing again would end
    // the wrong step.
    if (active_ && owner_ == owner) close();
  }

 private:
  Bar() : terminal_(isatty(STDERR_FILENO) == 1) {
    const char* timings = std::getenv("NORVANE_TIMINGS");
    // Any text that is not empty turns the timings on, "0" included.
    timings_ = timings != nullptr && *timings != '\0';
  }
  ~Bar() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      wipe();
    }
    // The lock is released by now: tick() needs it to wake up and see `stop_`, so joining while
    // holding it would hang.
    wake_.notify_all();
    if (ticker_.joinable()) ticker_.join();
  }

  void beginLocked(const void* owner, const std::string& name, Clock::time_point start) {
    // Repeated reports of the same step end here and keep its start time.
    if (active_ && owner_ == owner && name_ == name) return;
    if (active_) close();
    active_ = true;
    hidden_ = false;
    owner_ = owner;
    name_ = name;
    start_ = start;
    step_ = maxStep_ = 0;
    // The thread starts with the first step that may be drawn and then serves all later ones.
    // Without a terminal it is never started.
    if (terminal_ && !quiet_ && !ticker_.joinable()) ticker_ = std::thread([this] { tick(); });
  }

  void close() {
    wipe();
    active_ = false;
    if (timings_) {
      const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
      put("norvane: timing: " + (name_.empty() ? std::string("(unnamed)") : name_) + " " +
          fixedText(seconds, 2) + " s" + memoryText() + "\n");
    }
  }

  void wipe() {
    // Without this test the escape codes would also reach a redirected standard error, where no
    // bar is drawn.
    if (!drawn_) return;
    put("\r\033[K");
    drawn_ = false;
  }

  void tick() {
    std::unique_lock<std::mutex> lock(mutex_);
    unsigned turn = 0;
    while (!stop_) {
      // The lock is free during the wait, which is when other threads can change the step.
      wake_.wait_for(lock, std::chrono::milliseconds(250));
      if (stop_) break;
      const auto elapsed = Clock::now() - start_;
      // A second of grace: small files never see a bar.
      if (!active_ || hidden_ || quiet_ || elapsed < std::chrono::seconds(1) ||
          Clock::now() < resume_)
        continue;
      draw(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), turn++);
    }
  }

  void draw(long long seconds, unsigned turn) {
    std::string line = "\r\033[K" + cut(name_.empty() ? std::string("working") : name_, 40) + " ";
    if (maxStep_ > 0) {
      // 7 of 20 gives 35 percent and 35 * 20 / 100 = 7 filled cells. The clamp keeps a step
      // outside the range from making a negative or overlong bar.
      const int percent = static_cast<int>(100.0 * std::clamp(step_, 0, maxStep_) / maxStep_);
      const int width = 20, filled = percent * width / 100;
      line += "[" + std::string(static_cast<size_t>(filled), '#') +
              std::string(static_cast<size_t>(width - filled), '.') + "] " +
              std::to_string(percent) + "%";
    } else if (step_ > 0) {
      line += groupedText(static_cast<size_t>(step_));
    } else {
      line += "|/-\\"[turn % 4];
    }
    put(line + "  " + std::to_string(seconds) + " s");
    drawn_ = true;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread ticker_;
  const bool terminal_;
  bool timings_ = false, quiet_ = false, stop_ = false;
  bool active_ = false, hidden_ = false, drawn_ = false;
  // Compared but never followed, so it may outlive the object it points to.
  const void* owner_ = nullptr;
  std::string name_;
  Clock::time_point start_, resume_;
  int step_ = 0, maxStep_ = 0;
};

}  // namespace

TerminalProgress::TerminalProgress(std::string step)
    : step_(std::move(step)), start_(Clock::now()) {
  // Without a name the bar waits for the first comment or report.
  if (!step_.empty()) Bar::instance().begin(this, step_, start_);
}

TerminalProgress::~TerminalProgress() { Bar::instance().end(this); }

ProgressState TerminalProgress::progress(int step, int maxStep) {
  Bar::instance().report(this, step_, start_, step, maxStep);
  return PluginProgress::progress(step, maxStep);
}

void TerminalProgress::setComment(const std::string& comment) {
  PluginProgress::setComment(comment);
  // A repeated comment must not restart the clock, or the one second of grace might never pass.
  if (comment == step_) return;
  step_ = comment;
  start_ = Clock::now();
  Bar::instance().begin(this, step_, start_);
}

void TerminalProgress::finish() { Bar::instance().hide(this); }

void TerminalProgress::pause() { Bar::instance().pause(); }

void TerminalProgress::setQuiet(bool quiet) { Bar::instance().setQuiet(quiet); }

}  // namespace cli
}  // namespace nrv
