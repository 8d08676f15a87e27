// The progress object through which a running plug-in reports steps, comments and errors.
#pragma once

#include <string>

namespace nrv {

/// What a plug-in should do after reporting progress: go on, give up discarding its result
/// (Cancel), or finish early keeping what it has (Stop).
enum class ProgressState { Continue, Cancel, Stop };

/// A silent progress object; the command line derives one that draws a bar.
class PluginProgress {
 public:
  virtual ~PluginProgress();
  /// Reports `step` of `maxStep` and returns the state the caller asked for.
  virtual ProgressState progress(int step, int maxStep);
  virtual void setComment(const std::string& comment) { comment_ = comment; }
  const std::string& getComment() const { return comment_; }
  virtual void setError(const std::string& error) { error_ = error; }
  virtual std::string getError() const { return error_; }
  virtual ProgressState state() const { return state_; }
  virtual void cancel() { state_ = ProgressState::Cancel; }
  virtual void stop() { state_ = ProgressState::Stop; }

 private:
  std::string comment_, error_;
  ProgressState state_ = ProgressState::Continue;
};

}  // namespace nrv
