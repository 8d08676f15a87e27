// Display names and identity keys of authors, built from the readable words of their first and
// last names.
#include "authoridentity.h"

#include <algorithm>

#include "bytetext/utf8.h"
#include "forceutf8.h"
#include "zelbibtex/readabletext.h"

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

std::string readableWord(const std::string& raw) {
  std::string word = zelbib::readableText(raw);
  forceUtf8String(word);
  return word;
}

void ReadableWords::read(const std::vector<std::string>& raw, std::vector<std::string>& out) {
  out.resize(raw.size());
  for (std::size_t k = 0; k < raw.size(); ++k) {
    const std::string& word = raw[k];
    if (word.find_first_of("\\{}") == std::string::npos) {
      // Nothing to read: only the repair can change it.
      out[k] = word;
      forceUtf8String(out[k]);
      continue;
    }
    auto [it, isNew] = markup_.try_emplace(word);
    if (isNew) it->second = readableWord(word);
    out[k] = it->second;
  }
}

std::string displayName(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& lastNames) {
  if (firstNames.empty()) return join(lastNames, " ");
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
