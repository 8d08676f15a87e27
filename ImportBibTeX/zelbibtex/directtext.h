// Internal to field text: reading a text without the value grammar.
#ifndef ZELBIBTEX_DIRECTTEXT_H
#define ZELBIBTEX_DIRECTTEXT_H

#include <string>

#include "zelbibtex/value.h"

namespace zelbib {
namespace detail {

/// Reads `text` into `out` (replaced) as `Text::readFrom(text, "")` would, without the grammar's
/// per-call cost, for the short texts read one by one.
///
/// Returns false where it cannot vouch for the result, which includes every text that the
/// grammar rejects; `out` then holds no meaningful words.
bool readTextDirectly(const std::string& text, Text& out);

}  // namespace detail
}  // namespace zelbib

#endif
