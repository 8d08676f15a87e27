// A whole bibliography: entries in file order, string macros, preamble and trailing comment.
#ifndef ZELBIBTEX_FILE_H
#define ZELBIBTEX_FILE_H

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zelbibtex/base.h"
#include "zelbibtex/entry.h"

namespace zelbib {

class File;
class ParallelRead;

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

  /// Only the read in pieces can make one: it moves entries between files.
  class PoolKey {
    friend class ParallelRead;
    PoolKey() = default;
  };
  /// `e` bound to `f`, its fields and names left where they are, which outlives the entry.
  FileEntry(Entry&& e, const File* f, PoolKey);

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

  /// A macro definition as the read in pieces keeps it, with the number of undefined uses
  /// recorded before it.
  struct Definition {
    std::string name;
    ValueParts parts;
    std::size_t usesBefore = 0;
  };

  /// Takes one reader warning line, without its line end.
  typedef std::function<void(const std::string&)> WarningSink;

  /// A macro used where it was not defined, with the first place it was used.
  struct UndefinedMacro {
    std::string name;
    std::string fileName;
    unsigned int line;
    std::size_t uses;
  };

  File();
  /// A file read on several threads is freed on as many.
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  /// Makes the reads that follow store only the fields named in `names` (any letter case): the
  /// others are read and dropped, which saves what storing them costs. Everything else a read
  /// reports stays as without it: warnings, errors (the fields an entry kept, dropped ones
  /// among them), and the undefined macros of the fields dropped.
  void keepOnlyFields(const std::vector<std::string>& names);
  /// Makes the reads that follow store every field, as they do by default.
  void keepAllFields() { keptFields_.reset(); }
  /// True when reads store the field `name` (as written).
  bool keepsField(const std::string& name) const;

  /// Reads the .bib file `fileName` into this file, adding to what it holds.
  ///
  /// `o & 3` is the quote compliance (`StrictQuote`, `WarnQuote`, `AcceptQuote`). Warnings go
  /// to the warning sink. A file that cannot be opened reads as empty. Throws `parsing_error`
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

  /// As `readFromFile` and `readFromFileRecovering`, on `threads` threads (0: every core the
  /// process may use): the file is cut into pieces read side by side. Entries, macros,
  /// preamble, comments, warnings and errors, and their order, are those of the read on one
  /// thread, whatever the number of threads.
  void readFromFile(const std::string& fileName, int o, unsigned threads);
  std::vector<parsing_error> readFromFileRecovering(const std::string& fileName, int o,
                                                    unsigned threads);

  const Entries& entries() const { return entries_; }
  /// The name of the file `entries()[i]` was read from, when several reads filled this file;
  /// "" for an entry added otherwise before any read.
  const std::string& entrySource(std::size_t i) const;
  /// Gives every entry whose `crossref` field names another entry of this file (keys compared
  /// without letter case, the first of a key taken) a copy of each field of that entry it
  /// lacks, as BibTeX does; one level deep. Returns the number of fields added.
  std::size_t inheritCrossrefFields();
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
  /// Frees the entries before `n`, for a reader that is done with them: they are left empty (no
  /// type, key or fields), and the storage of each piece of a read in pieces goes with its last
  /// entry. Returns true when storage of a piece went (its memory is then free for malloc).
  bool releaseEntriesBefore(std::size_t n);

  /// Appends `p` to the last preamble component, starting a new one first when `newline` is
  /// true or there is none yet.
  File& addToPreamble(const ValuePart& p, bool newline);
  void clearPreamble();

  /// Makes `[first, last)` the whole definition of the macro `s` (name as passed). Its text is
  /// fixed now: the macros its parts name expand as they stand (an undefined one as "").
  template <class InputIterator>
  void defineString(const std::string& s, InputIterator first, const InputIterator& last);
  /// Appends `p` to the macro named `s` lower-cased, creating it when needed.
  File& addToString(const std::string& s, const ValuePart& p);
  void clearStrings();

  /// The text of macro `s` (exact name): its parts joined, with the macros they name expanded
  /// as they stood when it was defined. An undefined name gives "" when `nothrow`, else throws
  /// `std::range_error(s)`.
  std::string stringText(const std::string& s, bool nothrow) const;
  /// True when the macro `s` (exact name) is defined.
  bool isDefined(const std::string& s) const { return strings_.count(s) > 0; }

  /// Where reader warnings go; an empty sink (the default) writes each as one flushed line on
  /// standard output.
  void setWarningSink(WarningSink sink) { warningSink_ = std::move(sink); }
  void warn(const std::string& line) const;

  /// Records a use of the macro `s` in a macro definition at `line` of the file being read, when
  /// it is not defined now: the definition's text has nothing for it, whatever comes later.
  void noteMacroUse(const std::string& s, unsigned int line) {
    if (!isDefined(s)) recordUndefinedUse(s, line);
  }
  /// For the reader: the field `name` (as written) at `line` of the entry added last, which
  /// reads do not store, is dropped; its macros undefined now are noted. False when that entry
  /// already dropped a field of the name.
  bool dropField(const std::string& name, unsigned int line, const ValueParts& parts);
  /// The names (lower-cased, in key order) of the fields the entry added last dropped.
  const std::vector<std::string>& droppedFields() const { return droppedFields_; }

  /// The macros used undefined, in macro definitions (`noteMacroUse`) or in the fields of the
  /// entries (where a macro counts as undefined when it is not defined by now, since fields
  /// expand when rendered), in the order of their first such use. The entries are looked
  /// through on `threads` threads (0: every core); the answer does not depend on it.
  std::vector<UndefinedMacro> undefinedMacros(unsigned threads = 1) const;

 private:
  friend class FileEntry;
  friend class ParallelRead;

  // Uses of one macro, with the first: the read it was in (an index of sources_) and its line.
  struct Uses {
    std::size_t source = 0;
    unsigned int line = 0;
    std::size_t uses = 0;
  };

  // A use of a macro, undefined when met, in a field dropped from entry `entry`.
  struct DroppedUse {
    std::string name;
    unsigned int line;
    std::size_t entry;
  };

  // The text of `parts` with the macros they name expanded as they stand.
  std::string expandedText(const ValueParts& parts) const;
  void recordUndefinedUse(const std::string& s, unsigned int line);
  // The read `entries_[i]` came from, an index of sources_.
  std::size_t sourceOf(std::size_t i) const;

  // Files whose entries moved into this one with their fields, which stay in those files'
  // pools; declared early, so that they outlive the entries.
  std::vector<std::unique_ptr<File>> donors_;
  // For each of donors_, the end of its entries in entries_.
  std::vector<std::size_t> donorEnds_;
  std::size_t donorsReleased_ = 0;
  std::size_t entriesReleased_ = 0;
  // The nodes of the entries' fields; declared before the entries, so that it outlives them.
  mutable NodePool fieldNodes_;
  PreambleComponents preambleComponents_;
  Entries entries_;
  Strings strings_;
  // The texts of the macros whose parts name other macros, fixed when each was defined; the
  // others' texts are their parts joined.
  std::unordered_map<std::string, std::string> nestedTexts_;
  std::string comment_;
  WarningSink warningSink_;
  std::map<std::string, Uses> usesInStrings_;
  // The lower-cased names of the fields reads store; none: every field.
  std::shared_ptr<const std::vector<std::string>> keptFields_;
  std::vector<std::string> droppedFields_;  // of the entry added last
  std::vector<DroppedUse> droppedUses_;
  // Each read's file name, with the number of entries before it.
  std::vector<std::pair<std::size_t, std::string>> sources_;
  // The most threads a read into this file used, which its destruction may use too.
  unsigned threads_ = 1;
  // For a piece of the read in pieces: the slot of the thread that read it.
  unsigned slot_ = 0;
  // When set, the definitions `defineString` made, in order.
  std::vector<Definition>* definitions_ = nullptr;
  // When set, the undefined uses `recordUndefinedUse` recorded, in order.
  std::vector<std::pair<std::string, unsigned int>>* undefinedUses_ = nullptr;
};

template <class InputIterator>
void File::defineString(const std::string& s, InputIterator first, const InputIterator& last) {
  // The read in pieces defines its macros when it puts the pieces together, in order.
  if (definitions_ != nullptr) {
    definitions_->push_back(
        {s, ValueParts(first, last), undefinedUses_ != nullptr ? undefinedUses_->size() : 0});
    return;
  }
  ValueParts parts(first, last);
  bool nested = false;
  for (const ValuePart& p : parts) nested = nested || p.type() == String;
  // Expanded before the macro is replaced: a definition that names itself takes the old text.
  if (nested)
    nestedTexts_[s] = expandedText(parts);
  else if (!nestedTexts_.empty())
    nestedTexts_.erase(s);
  strings_[s] = std::move(parts);
}

}  // namespace zelbib

#endif
