// A list of text choices with one current entry, the value of a choice parameter.
#pragma once

#include <string>
#include <vector>

namespace nrv {

/// Entries come from one text separated by ";" (empty pieces kept); the first is current.
class StringCollection {
 public:
  StringCollection() = default;
  explicit StringCollection(const std::string& semicolonSeparated);

  /// False and nothing changed when `index` is past the end.
  bool setCurrent(unsigned index);
  /// Selects the first entry equal to `entry`; false and nothing changed when there is none.
  bool setCurrent(const std::string& entry);
  /// Index of the current entry, from 0.
  unsigned getCurrent() const { return current_; }
  /// The current entry, or "" when the collection is empty.
  std::string getCurrentString() const;
  unsigned size() const { return static_cast<unsigned>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  const std::string& at(unsigned index) const { return entries_.at(index); }
  const std::vector<std::string>& entries() const { return entries_; }
  void push_back(const std::string& entry) { entries_.push_back(entry); }

 private:
  std::vector<std::string> entries_;
  unsigned current_ = 0;
};

}  // namespace nrv
