// Internal to author lists: the words of a list, each with its raw text and its case.
#ifndef ZELBIBTEX_AUTHORWORDS_H
#define ZELBIBTEX_AUTHORWORDS_H

#include <string>
#include <vector>

#include "zelbibtex/value.h"

namespace zelbib {
namespace detail {

enum Case { Lower = 0, Upper = 1, Undetermined = 2 };

struct NameWord {
  std::string raw;
  Case wordCase;
};

/// The words of `text` (read with the split word ","): `Word::content(Raw)` and the case of
/// each, in order. `out` is replaced.
void nameWordsOf(const Text& text, std::vector<NameWord>& out);

/// The same words read straight from the bytes [begin, end), without building a text.
///
/// Returns false where it cannot vouch for the result, which includes every text that
/// `Text::readFrom(text, ",")` rejects; `out` then holds no meaningful words.
bool readNameWords(const char* begin, const char* end, std::vector<NameWord>& out);

}  // namespace detail
}  // namespace zelbib

#endif
