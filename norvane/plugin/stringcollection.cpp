// Choice lists for parameters.
#include "norvane/plugin/stringcollection.h"

namespace nrv {

// Splits a text into choices and remembers the current one by its index, which both setters change
// only after finding a valid entry.
StringCollection::StringCollection(const std::string& semicolonSeparated) {
  size_t start = 0;
  for (;;) {
    size_t end = semicolonSeparated.find(';', start);
    // "a;;b" gives "a", "" and "b", and an empty text gives one empty entry.
    entries_.push_back(semicolonSeparated.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

bool StringCollection::setCurrent(unsigned index) {
  if (index >= entries_.size()) return false;
  current_ = index;
  return true;
}

bool StringCollection::setCurrent(const std::string& entry) {
  for (unsigned i = 0; i < entries_.size(); ++i)
    if (entries_[i] == entry) {
      current_ = i;
      return true;
    }
  return false;
}

std::string StringCollection::getCurrentString() const {
  // An index of 0 is already past the end while there are no entries.
  return current_ < entries_.size() ? entries_[current_] : std::string();
}

}  // namespace nrv
