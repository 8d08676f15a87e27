// Exit statuses of the norvane command (the table both tools share), and the errors that end a
// run with one of them; main turns them into the status.
#pragma once

#include <string>

#include "toolsupport/exitstatus.h"

namespace nrv {
namespace cli {

using toolsupport::Failed;
using toolsupport::Ok;
using toolsupport::Reported;
using toolsupport::Status;
using toolsupport::StatusError;
using toolsupport::Usage;
using toolsupport::WriteFailed;

/// The statuses as --help lists them.
std::string statusHelp();

/// A command line that asks for something impossible; the message is shown after "norvane: ".
class UsageError : public StatusError {
 public:
  explicit UsageError(const std::string& message) : StatusError(Usage, message) {}
};

/// A run that could not be done (status 1): an unreadable input, a failed import or layout.
class Failure : public StatusError {
 public:
  explicit Failure(const std::string& message) : StatusError(Failed, message) {}
};

}  // namespace cli
}  // namespace nrv
