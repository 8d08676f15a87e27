// The year of a publication, where BibTeX and biblatex files put it.
#pragma once

#include <string>
#include <unordered_map>

#include "zelbibtex/file.h"

namespace importbibtex {

/// The years of the entries of one file: an entry's "year" field when it has one, else the year
/// its biblatex "date" starts with (`2020`, `2020-05-17`, `2020/2021`), else the year of the
/// entry its "crossref" names (by that entry's own year or date), else 0.
class PublicationYears {
 public:
  explicit PublicationYears(const zelbib::File::Entries& entries) : entries_(entries) {}
  int of(const zelbib::FileEntry& entry) const;

 private:
  const zelbib::File::Entries& entries_;
  // Entries by lower-cased key, the first of each; made when a crossref is first followed.
  mutable std::unordered_map<std::string, const zelbib::FileEntry*> byKey_;
  mutable bool indexed_ = false;
};

}  // namespace importbibtex
