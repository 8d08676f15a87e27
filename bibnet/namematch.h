// How two spellings of first names can be one person's, shared by the plug-in's matching and
// the identity report, so that the report flags exactly what the matching would join.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bytetext/utf8.h"

namespace bibnet {

/// Replaces each UTF-8 à..å, è..ë, ì..ï, ò..ø (but not ÷), ù..ü, ý and ÿ of `text` by its plain
/// vowel, in place. Capitals and other letters stay.
inline void foldAccentedVowels(std::string& text) {
  auto plain = [](unsigned char second) -> char {
    if (second >= 0xA0 && second <= 0xA5) return 'a';
    if (second >= 0xA8 && second <= 0xAB) return 'e';
    if (second >= 0xAC && second <= 0xAF) return 'i';
    if ((second >= 0xB2 && second <= 0xB6) || second == 0xB8) return 'o';
    if (second >= 0xB9 && second <= 0xBC) return 'u';
    if (second == 0xBD || second == 0xBF) return 'y';
    return 0;
  };
  for (std::size_t k = 0; k + 1 < text.size(); ++k) {
    if (static_cast<unsigned char>(text[k]) != 0xC3) continue;
    const char vowel = plain(static_cast<unsigned char>(text[k + 1]));
    if (vowel != 0) text.replace(k, 2, 1, vowel);
  }
}

/// The first character of `name`: a whole UTF-8 sequence when it starts with one, else a byte.
inline std::string firstCharacter(const std::string& name) {
  if (name.empty()) return "";
  return name.substr(0, std::max<std::size_t>(1, bytetext::laxSequenceLength(name, 0)));
}

/// Whether a first name is written out rather than an initial or an abbreviation: more than one
/// character and no full stop ("Jinsu", "Jun-Sub"; not "J.", "J", "Th.", "J.-S.").
inline bool isWrittenOut(const std::string& name) {
  if (name.find('.') != std::string::npos) return false;
  return !name.empty() && firstCharacter(name).size() < name.size();
}

/// Whether two first names at the same place can be one name: equal, or one of them is not
/// written out and both begin with the same character. Both are taken folded.
inline bool namesAgree(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (isWrittenOut(a) && isWrittenOut(b)) return false;
  return !a.empty() && !b.empty() && firstCharacter(a) == firstCharacter(b);
}

/// Whether two lists of first names can be one person's: they agree at every place both have.
inline bool givenNamesFit(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k)
    if (!namesAgree(a[k], b[k])) return false;
  return true;
}

/// The letters of a name, for choosing the fullest spelling: characters other than blanks and
/// punctuation.
inline std::size_t letterCount(const std::string& name) {
  std::size_t n = 0;
  for (std::size_t k = 0; k < name.size();) {
    const std::size_t len = std::max<std::size_t>(1, bytetext::laxSequenceLength(name, k));
    if (len > 1 || std::string_view(" .,-'~{}").find(name[k]) == std::string_view::npos) ++n;
    k += len;
  }
  return n;
}

}  // namespace bibnet
