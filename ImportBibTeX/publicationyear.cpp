// The year of a publication, where BibTeX and biblatex files put it.
#include "publicationyear.h"

#include "textnumber.h"

namespace importbibtex {

namespace {

// The entry's own year: false when it has neither a year nor a date.
bool ownYear(const zelbib::FileEntry& entry, int& year) {
  for (const char* name : {"year", "date"}) {
    const zelbib::FieldHandle field = entry.field(name);
    if (field.isMissing()) continue;
    year = leadingInteger(field.value());
    return true;
  }
  return false;
}

}  // namespace

int PublicationYears::of(const zelbib::FileEntry& entry) const {
  int year = 0;
  if (ownYear(entry, year)) return year;
  const zelbib::FieldHandle crossref = entry.field("crossref");
  if (crossref.isMissing()) return 0;
  if (!indexed_) {
    for (const zelbib::FileEntry& e : entries_) byKey_.emplace(zelbib::lowerCased(e.key()), &e);
    indexed_ = true;
  }
  auto parent = byKey_.find(zelbib::lowerCased(crossref.value()));
  if (parent == byKey_.end() || !ownYear(*parent->second, year)) return 0;
  return year;
}

}  // namespace importbibtex
