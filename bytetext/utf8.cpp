// Whole-text UTF-8 checks.
#include "bytetext/utf8.h"

namespace bytetext {

namespace {

// Steps through a string by the sequence lengths that the template argument reports, and fails at
// the first 0; empty text has none and passes.
template <std::size_t (*length)(const std::string&, std::size_t)>
bool whole(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

bool isUtf8(const std::string& s) { return whole<sequenceLength>(s); }

bool isLaxUtf8(const std::string& s) { return whole<laxSequenceLength>(s); }

}  // namespace bytetext
