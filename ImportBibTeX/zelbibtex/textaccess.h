// Internal to the text model: write access for the code that builds texts.
#ifndef ZELBIBTEX_TEXTACCESS_H
#define ZELBIBTEX_TEXTACCESS_H

#include <vector>

#include "zelbibtex/value.h"

namespace zelbib {

struct TextAccess {
  static std::vector<Letter*>& letters(Word& w) { return w.letters_; }
  static Text& nested(PseudoLetter& g) { return *g.text_; }
  static std::vector<Word*>& words(Text& t) { return t.words_; }
};

}  // namespace zelbib

#endif
