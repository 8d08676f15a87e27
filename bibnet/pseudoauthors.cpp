// Placeholders are compared without blanks and in lower case, so "N.N.", "n. n." and
// "ANONYMOUS" are caught as well.
#include "bibnet/pseudoauthors.h"

namespace bibnet {

bool isPseudoAuthor(const std::string& name) {
  if (name.size() > 16) return false;
  std::string squeezed;
  for (char c : name) {
    if (c == ' ' || c == '\t') continue;
    squeezed += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (const char* pseudo : {"anonymous", "anon.", "anon", "unknown", "n.n.", "nn"})
    if (squeezed == pseudo) return true;
  return false;
}

}  // namespace bibnet
