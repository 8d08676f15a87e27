// Display names and identity keys of authors, built from the readable words of their first and
// last names.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "norvane/graph/flatindex.h"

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

/// The name shown for an author, the whole name: first names, von words and last names joined
/// with one space, then ", " and the jr words when there are any ("Owen Hale, Jr.").
std::string displayName(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& vonNames,
                        const std::vector<std::string>& lastNames,
                        const std::vector<std::string>& jrNames = {});

/// The first character of `name` followed by ".": a whole UTF-8 sequence when `name` starts with
/// a valid one, else its first byte; "." alone for an empty name.
std::string initial(const std::string& name);

/// The key under which one person's spellings meet: the initials of the first names (only the
/// first one's for a laboratory member, and then without separating spaces), one space, the
/// family words (von and last, so "van Berkel") joined with one space, with accented UTF-8
/// vowels folded.
std::string identityKey(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& familyNames, bool laboratoryMember);

/// The key a spelling has on its own under full first names: its first names (written out
/// when the first one is, else as initials), one space and the family words, folded as keys
/// are ("Jinsu Kim", "J. Kim"). A person's key is that of its names put together.
std::string fullNameKey(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& familyNames);

/// Identity by full first names. All spellings of a bibliography are added first, then matched
/// once: spellings meet by their family words (folded); among them those whose first given name
/// is written out make one person per given name, unless they disagree on a later name; every
/// other spelling, and one that fits several of those people, joins the one person it fits, or
/// stays a node of its own when it fits several or none.
class FullNameIdentity {
 public:
  /// Registers a spelling and returns its number; the same names give the same number.
  std::size_t add(const std::vector<std::string>& firstNames,
                  const std::vector<std::string>& familyNames);
  /// A spelling's names as add() files them, worked out on any thread.
  struct Names {
    std::vector<std::string> given;  // folded
    std::string family;              // folded
    std::string lookup;
    std::uint64_t hash = 0;
  };
  static Names prepare(const std::vector<std::string>& firstNames,
                       const std::vector<std::string>& familyNames);
  /// The same into `out`, whose strings' room is reused.
  static void prepare(const std::vector<std::string>& firstNames,
                      const std::vector<std::string>& familyNames, Names& out);
  /// add() of names prepared: only the lookup is left to the caller's thread.
  std::size_t add(Names&& names);
  /// Decides every spelling's person; call once, after the last add().
  void match(unsigned threads = 1);
  /// The key of the person spelling `s` belongs to: the person's first names, written out where
  /// any spelling wrote them, then the family words, folded as keys are ("Donald E. Knuth");
  /// a spelling left on its own keeps its own key ("J. Kim").
  const std::string& key(std::size_t s) const { return key_[s]; }
  std::size_t size() const { return given_.size(); }

 private:
  std::vector<std::vector<std::string>> given_;  // folded
  std::vector<std::string> family_;              // folded
  std::vector<std::string> key_;
  std::vector<std::string> lookup_;  // by spelling
  // Matches the spellings of one family, ascending; touches only their keys.
  void matchFamily(const std::vector<std::size_t>& members);
  nrv::FlatIndex index_;
};

/// Replaces each UTF-8 à..å, è..ë, ì..ï, ò..ø (but not ÷), ù..ü, ý and ÿ of `key` by its plain
/// vowel, in place. Capitals and other letters stay.
void foldAccentedVowels(std::string& key);

}  // namespace importbibtex
