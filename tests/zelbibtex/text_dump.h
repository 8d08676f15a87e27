// A compact dump of the text model, the expected value of the field-text tests.
#ifndef ZELBIBTEX_TESTS_TEXT_DUMP_H
#define ZELBIBTEX_TESTS_TEXT_DUMP_H

#include <cstdio>
#include <string>

#include "zelbibtex/value.h"

namespace zelbib {

inline std::string dump(const Text& t);

// One letter: a single character as itself (bytes from 0x80 as <XX>), a command as backslash
// and name, a group as its nested text in braces.
inline std::string dump(const Letter& l) {
  if (const SingleLetter* s = l.asSingle()) {
    const unsigned char c = static_cast<unsigned char>(s->character());
    if (c < 0x80) return std::string(1, s->character());
    char hex[8];
    std::snprintf(hex, sizeof hex, "<%02X>", c);
    return hex;
  }
  if (const TokenLetter* t = l.asToken()) return "\\" + t->token();
  return "{" + dump(*l.asPseudo()->text()) + "}";
}

inline std::string dump(const Word& w) {
  std::string s = "[";
  for (std::size_t i = 0; i < w.nbLetters(); ++i) {
    if (i > 0) s += ' ';
    s += dump(*w[static_cast<unsigned>(i)]);
  }
  return s + "]";
}

inline std::string dump(const Text& t) {
  std::string s;
  for (const Word* w : t.words()) {
    if (!s.empty()) s += ' ';
    s += dump(*w);
  }
  return s;
}

}  // namespace zelbib

#endif
