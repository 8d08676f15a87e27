// The pieces a field value is made of.
#ifndef ZELBIBTEX_VALUEPART_H
#define ZELBIBTEX_VALUEPART_H

#include <string>
#include <utility>

namespace zelbib {

/// What the content of a value part means.
enum ValuePartType { Braced = 0, Quoted = 1, Number = 2, String = 3 };

/// One piece of a field value: braced or quoted text, a bare number, or a macro name.
class ValuePart {
 public:
  /// Empty content; the type is then not meaningful.
  ValuePart() : type_(Braced) {}
  ValuePart(ValuePartType t, const std::string& v) : type_(t), content_(v) {}
  ValuePart(ValuePartType t, std::string&& v) : type_(t), content_(std::move(v)) {}

  ValuePartType type() const { return type_; }
  /// The stored text; for a `String` part, the macro name.
  const std::string& content() const { return content_; }

 private:
  ValuePartType type_;
  std::string content_;
};

}  // namespace zelbib

#endif
