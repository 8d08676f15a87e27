// Field text as people read it: TeX accents and special letters in UTF-8, braces left out.
#ifndef ZELBIBTEX_READABLETEXT_H
#define ZELBIBTEX_READABLETEXT_H

#include <string>

#include "zelbibtex/value.h"

namespace zelbib {

/// `text` rendered as `content(BracesStripped)` renders it, except that every command naming a
/// special letter, at any depth, renders as that letter (`{\o}` gives ø), and a discretionary
/// hyphen `\-` renders as nothing.
std::string readableContent(const Text& text);

/// `fieldText` read with no split word, translated with `unicodeaccents()` and rendered by
/// `readableContent`: `{\'E}va` gives Éva, `\L{}ukasz` Łukasz, `Fran{\c c}ois` François (inside
/// braces an accent command ending a word takes the next word's first letter). Bytes that are
/// not TeX markup are kept as they are, so Latin-1 stays Latin-1.
///
/// Throws `parsing_error` for text that `Text::readFrom` rejects.
std::string readableText(const std::string& fieldText);

}  // namespace zelbib

#endif
