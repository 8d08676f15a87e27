// Display names and identity keys of authors, built from the readable words of their first and
// last names.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace importbibtex {

/// One word of a name as people read it: TeX accents and special letters in UTF-8 (`{\'E}va`
/// gives Éva), braces left out, and Latin-1 or code page 850 letters repaired to UTF-8.
std::string readableWord(const std::string& raw);

/// `readableWord` for the words of many names, such as those of one bibliography: a word with
/// TeX markup is read once, however often it comes back.
class ReadableWords {
 public:
  /// `readableWord` of each of `raw`, in order; `out` is replaced.
  void read(const std::vector<std::string>& raw, std::vector<std::string>& out);

 private:
  std::unordered_map<std::string, std::string> markup_;
};

/// The name shown for an author: the first names and then the last names, each joined with one
/// space, with one space between the two groups when there are first names.
std::string displayName(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& lastNames);

/// The first character of `name` followed by ".": a whole UTF-8 sequence when `name` starts with
/// a valid one, else its first byte; "." alone for an empty name.
std::string initial(const std::string& name);

/// The key under which one person's spellings meet: the initials of the first names (only the
/// first one's for a laboratory member, and then without separating spaces), one space, the last
/// names joined with one space, with accented UTF-8 vowels folded.
std::string identityKey(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& lastNames, bool laboratoryMember);

/// Replaces each UTF-8 à..å, è..ë, ì..ï, ò..ø (but not ÷), ù..ü, ý and ÿ of `key` by its plain
/// vowel, in place. Capitals and other letters stay.
void foldAccentedVowels(std::string& key);

}  // namespace importbibtex
