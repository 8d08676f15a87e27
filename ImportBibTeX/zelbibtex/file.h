// A whole bibliography: entries in file order, string macros, preamble and trailing comment.
#ifndef ZELBIBTEX_FILE_H
#define ZELBIBTEX_FILE_H

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "zelbibtex/base.h"
#include "zelbibtex/entry.h"

namespace zelbib {

class File;

/// An entry stored in a `File`: its `String` parts render through the file's macros.
class FileEntry : public Entry {
 public:
  /// An entry without a file; its macros render empty.
  FileEntry();
  /// A copy of `e` bound to `f`, with its fields in `f`'s storage; used by `File::addEntry`.
  FileEntry(const Entry& e, const File* f);
  FileEntry(Entry&& e, const File* f);
  ~FileEntry() override;
  FileEntry(const FileEntry&) = default;
  FileEntry& operator=(const FileEntry&) = default;
  FileEntry(FileEntry&&) noexcept = default;
  FileEntry& operator=(FileEntry&&) noexcept = default;

 protected:
  std::string valueOf(const std::string& name) const override;

 private:
  const File* file_;
};

/// The contents of one .bib file.
///
/// Entries point back at their file, so a file is neither copied nor moved once it holds
/// entries.
class File {
 public:
  // A deque: stored entries never move, and growing it never holds two copies.
  typedef std::deque<FileEntry> Entries;
  typedef std::vector<ValuePart> ValueParts;
  typedef std::map<std::string, ValueParts> Strings;
  typedef std::vector<ValueParts> PreambleComponents;

  /// Quote-compliance options of `readFromFile`.
  enum { StrictQuote = 0, WarnQuote = 1, AcceptQuote = 2 };

  File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  /// Reads the .bib file `fileName` into this file, adding to what it holds.
  ///
  /// `o & 3` is the quote compliance (`StrictQuote`, `WarnQuote`, `AcceptQuote`). Warnings go
  /// to standard output. A file that cannot be opened reads as empty. Throws `parsing_error`
  /// on input it cannot read; what was read before the failure stays in this file. Running
  /// out of memory leaves as std::bad_alloc.
  void readFromFile(const std::string& fileName, int o);

  /// Reads as `readFromFile` does, but an error does not end the read: it is recorded, and
  /// reading starts again, as a fresh read, at the first '@' after the failing command's '@'
  /// (or after the offending byte between commands) that begins its line, blanks and tabs
  /// aside. The bytes skipped belong to nothing. Returns the errors in the order they arose;
  /// none when the file was read whole. Every failure of the input is among them: only
  /// std::bad_alloc is thrown.
  std::vector<parsing_error> readFromFileRecovering(const std::string& fileName, int o);

  const Entries& entries() const { return entries_; }
  const Strings& strings() const { return strings_; }
  const PreambleComponents& preambleComponents() const { return preambleComponents_; }
  /// The contents of every preamble part, joined with nothing between them (macro names are
  /// not expanded).
  std::string preamble() const;
  const std::string& comment() const { return comment_; }
  void setComment(const std::string& s) { comment_ = s; }

  /// Stores a copy of `e` bound to this file; the pointer is valid until `clearEntries` (the
  /// entries never move).
  FileEntry* addEntry(const Entry& e);
  FileEntry* addEntry(Entry&& e);
  void clearEntries();

  /// Appends `p` to the last preamble component, starting a new one first when `newline` is
  /// true or there is none yet.
  File& addToPreamble(const ValuePart& p, bool newline);
  void clearPreamble();

  /// Makes `[first, last)` the whole definition of the macro `s` (name as passed).
  template <class InputIterator>
  void defineString(const std::string& s, InputIterator first, const InputIterator& last);
  /// Appends `p` to the macro named `s` lower-cased, creating it when needed.
  File& addToString(const std::string& s, const ValuePart& p);
  void clearStrings();

  /// The contents of the parts of macro `s` (exact name), joined; nested macro names are not
  /// expanded. An undefined name gives "" when `nothrow`, else throws `std::range_error(s)`.
  std::string stringText(const std::string& s, bool nothrow) const;

 private:
  friend class FileEntry;

  // The nodes of the entries' fields; declared first, so that it outlives the entries.
  mutable NodePool fieldNodes_;
  PreambleComponents preambleComponents_;
  Entries entries_;
  Strings strings_;
  std::string comment_;
};

template <class InputIterator>
void File::defineString(const std::string& s, InputIterator first, const InputIterator& last) {
  strings_[s] = ValueParts(first, last);
}

}  // namespace zelbib

#endif
