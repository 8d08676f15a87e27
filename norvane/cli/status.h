// Exit statuses of the norvane command, and the error that ends a run with a usage status.
#pragma once

#include <stdexcept>

namespace nrv {
namespace cli {

enum Status { Ok = 0, Failed = 1, Usage = 2, Reported = 3, WriteFailed = 4 };

/// The statuses as --help lists them.
constexpr const char* kStatusHelp =
    "Exit statuses: 0 done; 1 the import or layout failed, or the input graph or plug-in folder\n"
    "is unreadable; 2 usage error; 3 done, but the import reported errors; 4 the output could\n"
    "not be written.";

/// A command line that asks for something impossible; the message is shown after "norvane: ".
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace cli
}  // namespace nrv
