// A thesaurus of author spellings, as bibliometric tools keep them: rows that rename, merge or
// remove authors before they are matched.
#pragma once

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace importbibtex {

/// A thesaurus file that cannot be used; the message starts with the file and, for a row, its
/// line ("authors.txt:4: no tab").
class ThesaurusError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A tab-separated UTF-8 text with the header `label<TAB>replace by`. Each row maps a label, an
/// author's display name or identity key, to the name the author takes instead; an empty
/// "replace by" removes the author. A row whose replacement is another row's label goes on to
/// that row's replacement. Blank lines are skipped.
class AuthorThesaurus {
 public:
  /// The name an author takes, split into its parts as read (readable words).
  struct Replacement {
    bool removes = false;
    std::vector<std::string> first, von, last, jr;
  };

  AuthorThesaurus() = default;
  /// Reads `path`; throws ThesaurusError for a file that cannot be read, a row without a tab or
  /// with more than two columns, an unknown header, bytes that are not UTF-8, a label given two
  /// replacements, a replacement that is not one name, and rows that replace each other in a
  /// cycle.
  static AuthorThesaurus read(const std::string& path);

  bool empty() const { return rows_.empty(); }
  /// The replacement of the author displayed as `displayName`, else of the one keyed `key`
  /// (both compared without surrounding blanks), or nullptr.
  const Replacement* find(const std::string& displayName, const std::string& key) const;

 private:
  std::unordered_map<std::string, Replacement> rows_;
};

}  // namespace importbibtex
