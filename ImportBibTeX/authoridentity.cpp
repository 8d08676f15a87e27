// Display names and identity keys of authors, built from their first and last names.
#include "authoridentity.h"

#include <algorithm>

#include "bytetext/utf8.h"

namespace importbibtex {

namespace {

std::string join(const std::vector<std::string>& words, const char* sep) {
  std::string out;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k > 0) out += sep;
    out += words[k];
  }
  return out;
}

char plainVowel(unsigned char second) {
  if (second >= 0xA0 && second <= 0xA5) return 'a';
  if (second >= 0xA8 && second <= 0xAB) return 'e';
  if (second >= 0xAC && second <= 0xAF) return 'i';
  if ((second >= 0xB2 && second <= 0xB6) || second == 0xB8) return 'o';
  if (second >= 0xB9 && second <= 0xBC) return 'u';
  if (second == 0xBD || second == 0xBF) return 'y';
  return 0;
}

}  // namespace

std::string displayName(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& lastNames) {
  return join(firstNames, " ") + " " + join(lastNames, " ");
}

std::string initial(const std::string& name) {
  if (name.empty()) return ".";
  // A lead byte without its continuation bytes is kept alone.
  return name.substr(0, std::max<std::size_t>(1, bytetext::laxSequenceLength(name, 0))) + ".";
}

std::string identityKey(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& lastNames, bool laboratoryMember) {
  std::string key;
  for (std::size_t k = 0; k < firstNames.size(); ++k) {
    if (laboratoryMember) {
      if (k == 0) key += initial(firstNames[k]);
      continue;
    }
    if (k > 0) key += ' ';
    key += initial(firstNames[k]);
  }
  key += ' ';
  key += join(lastNames, " ");
  foldAccentedVowels(key);
  return key;
}

void foldAccentedVowels(std::string& key) {
  for (std::size_t k = 0; k + 1 < key.size(); ++k) {
    if (static_cast<unsigned char>(key[k]) != 0xC3) continue;
    const char vowel = plainVowel(static_cast<unsigned char>(key[k + 1]));
    if (vowel != 0) key.replace(k, 2, 1, vowel);
  }
}

}  // namespace importbibtex
