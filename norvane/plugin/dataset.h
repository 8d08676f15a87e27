// A set of named values of any type: the parameters given to a plug-in.
#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

namespace nrv {

/// Values are stored by copy under a name; get() succeeds only for the type that was set.
class DataSet {
 public:
  /// True and `value` filled when `key` is present with type T; otherwise false and `value`
  /// untouched.
  template <class T>
  bool get(const std::string& key, T& value) const {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    const T* v = std::any_cast<T>(&it->second);
    if (v == nullptr) return false;
    value = *v;
    return true;
  }
  /// Stores a copy of `value`, replacing what `key` held.
  template <class T>
  void set(const std::string& key, const T& value) {
    values_[key] = value;
  }
  void set(const std::string& key, const char* value) { values_[key] = std::string(value); }
  bool exists(const std::string& key) const { return values_.count(key) != 0; }
  void remove(const std::string& key) { values_.erase(key); }
  /// Names present, sorted.
  std::vector<std::string> getKeys() const;
  bool empty() const { return values_.empty(); }

 private:
  std::map<std::string, std::any> values_;
};

}  // namespace nrv
