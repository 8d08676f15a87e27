// Declaration of the input parameters a plug-in takes.
#pragma once

#include <string>
#include <vector>

#include "norvane/graph/color.h"
#include "norvane/plugin/stringcollection.h"

namespace nrv {

/// The kind name under which a parameter type is listed.
template <class T>
struct ParameterTypeName;
template <>
struct ParameterTypeName<std::string> {
  static constexpr const char* value = "string";
};
template <>
struct ParameterTypeName<int> {
  static constexpr const char* value = "int";
};
template <>
struct ParameterTypeName<unsigned> {
  static constexpr const char* value = "unsigned int";
};
template <>
struct ParameterTypeName<double> {
  static constexpr const char* value = "double";
};
template <>
struct ParameterTypeName<bool> {
  static constexpr const char* value = "bool";
};
template <>
struct ParameterTypeName<Color> {
  static constexpr const char* value = "color";
};
/// A list of texts; on the command line each assignment of it adds one.
template <>
struct ParameterTypeName<std::vector<std::string>> {
  static constexpr const char* value = "string list";
};
template <>
struct ParameterTypeName<StringCollection> {
  static constexpr const char* value = "StringCollection";
};

/// One declared parameter. `help` is HTML; `defaultValue` is text (for a StringCollection the
/// ";"-separated choices, the first being the default choice).
struct ParameterDescription {
  std::string name, typeName, help, defaultValue;
  bool mandatory = true;
};

/// Base of everything that takes parameters; declarations keep their order.
class WithParameter {
 public:
  virtual ~WithParameter();
  /// Declares a parameter of type T; the host passes the user's value in the data set under
  /// `name`, as a T.
  template <class T>
  void addInParameter(const std::string& name, const std::string& help,
                      const std::string& defaultValue, bool mandatory = true) {
    parameters_.push_back({name, ParameterTypeName<T>::value, help, defaultValue, mandatory});
  }
  const std::vector<ParameterDescription>& getParameters() const { return parameters_; }
  /// The description named `name`, or nullptr.
  const ParameterDescription* getParameter(const std::string& name) const;

 private:
  std::vector<ParameterDescription> parameters_;
};

}  // namespace nrv
