// The one table of exit statuses.
#include "toolsupport/exitstatus.h"

namespace toolsupport {

namespace {

struct Meaning {
  Status status;
  const char* text;
};

// Rows print in this order; a status without a row is left out of the help, along with its
// details.
constexpr Meaning kMeanings[] = {
    {Ok, "done"},
    {Failed, "failed"},
    {Usage, "usage error"},
    {Reported, "done, with reported errors"},
    {WriteFailed, "the output could not be written"},
};

constexpr size_t kWidth = 78;

}  // namespace

std::string statusHelp(const StatusDetails& details) {
  std::string flat = "Exit statuses:";
  const char* separator = " ";
  for (const Meaning& m : kMeanings) {
    flat += separator + std::to_string(m.status) + " " + m.text;
    // Several details for one status each get their own parentheses, in the order given.
    for (const auto& d : details)
      if (d.first == m.status) flat += " (" + d.second + ")";
    separator = "; ";
  }
  flat += ".";
  // Wrapped at spaces, as CLI11 prints footers as they are.
  size_t lineStart = 0, lastSpace = std::string::npos;
  for (size_t k = 0; k < flat.size(); ++k) {
    if (flat[k] == ' ') lastSpace = k;
    // With lineStart 0 this first holds at k = 78, so a space there ends a line of exactly 78
    // characters. A longer word stays whole and breaks at the next space.
    if (k - lineStart >= kWidth && lastSpace != std::string::npos && lastSpace > lineStart) {
      flat[lastSpace] = '\n';
      lineStart = lastSpace + 1;
      lastSpace = std::string::npos;
    }
  }
  return flat;
}

}  // namespace toolsupport
