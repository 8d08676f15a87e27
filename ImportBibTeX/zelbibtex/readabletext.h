// Field text as people read it: TeX accents and special letters in UTF-8, braces left out.
#ifndef ZELBIBTEX_READABLETEXT_H
#define ZELBIBTEX_READABLETEXT_H

#include <string>

#include "zelbibtex/value.h"

namespace zelbib {

/// `text` rendered as `content(BracesStripped)` renders it, except that every command naming a
/// special letter, at any depth, renders as that letter (`{\o}` gives ø), a command printing a
/// symbol or a logo as what it prints (`\&` gives &, `\TeX` TeX), a font switch, `\relax`, the
/// italic correction and a discretionary hyphen `\-` as nothing, and a control space (`\ `) as
/// the blank it is.
std::string readableContent(const Text& text);

/// `fieldText` read with no split word, translated with `unicodeaccents()` and rendered by
/// `readableContent`: `{\'E}va` gives Éva, `\L{}ukasz` Łukasz, `Fran{\c c}ois` François (inside
/// braces an accent command ending a word takes the next word's first letter). Bytes that are
/// not TeX markup are kept as they are, so Latin-1 stays Latin-1.
///
/// Throws `parsing_error` for text that `Text::readFrom` rejects.
std::string readableText(const std::string& fieldText);

/// `fieldText` with each `\ifmmode A\else B\fi` (and `\ifmmode A\fi`) replaced by what text mode
/// prints, B (or nothing), where the three commands are at one brace depth; exports of some
/// databases write accents so (`Antu\ifmmode \check{s}\else \v{s}\fi{}ek`). Other text, and a
/// choice that does not close, stays as it is.
std::string textModeBranches(const std::string& fieldText);

}  // namespace zelbib

#endif
