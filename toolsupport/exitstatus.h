// The exit statuses of both command-line tools, and the error that ends a run with one.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace toolsupport {

enum Status { Ok = 0, Failed = 1, Usage = 2, Reported = 3, WriteFailed = 4 };

/// What a tool adds to the shared meaning of a status in its help, e.g. {Failed, "the import
/// failed"}.
using StatusDetails = std::vector<std::pair<Status, std::string>>;

/// "Exit statuses: 0 done; 1 failed (DETAIL); ..." for the footer of --help, wrapped for a
/// terminal.
std::string statusHelp(const StatusDetails& details = {});

/// Ends a command with `status`. The message is one line for standard error after the tool's
/// name, or empty when the command has already said why.
class StatusError : public std::runtime_error {
 public:
  StatusError(Status status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  Status status() const { return status_; }

 private:
  Status status_;
};

}  // namespace toolsupport
