// Reading the number a text starts with.
#pragma once

#include <string>

namespace importbibtex {

/// The decimal integer at the start of `text`: leading white space skipped, an optional sign,
/// then digits; 0 when there are no digits. Values beyond the range of int are clamped to it.
int leadingInteger(const std::string& text);

}  // namespace importbibtex
