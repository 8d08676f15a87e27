// Building shell command lines in tests.
#pragma once

#include <string>

namespace zbtest {

/// `s` as one word of a POSIX shell, whatever it holds.
inline std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace zbtest
