// Display names and identity keys of authors, built from their first and last names.
#pragma once

#include <string>
#include <vector>

namespace importbibtex {

/// The name shown for an author: the first names and then the last names, each joined with one
/// space, with one space between the two groups (so it begins with a space when there are no
/// first names). Not repaired to UTF-8.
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
