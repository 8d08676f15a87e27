// Bibliography entries, their fields, and the handles through which fields are read and filled.
#ifndef ZELBIBTEX_ENTRY_H
#define ZELBIBTEX_ENTRY_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "zelbibtex/fieldstorage.h"
#include "zelbibtex/nodepool.h"
#include "zelbibtex/valuepart.h"

namespace zelbib {

/// A named field: its parts concatenated make the value.
///
/// A field in an entry shares its name with the entry's key for it, or with the entry's file,
/// where it can; a field copied or moved out of an entry has its own.
class Field {
 public:
  typedef FieldParts ValueParts;

  Field() { setLine(-1); }
  /// The name is kept as written; `line` is -1 when the field has no source position.
  Field(const std::string& name, int line) : name_(name) { setLine(line); }

  const std::string& name() const { return name_.get(); }
  const ValueParts& valueParts() const { return valueParts_; }
  int line() const { return valueParts_.held_; }

 private:
  friend class Entry;
  friend class FieldHandle;

  void setLine(int line) { valueParts_.held_ = line; }

  SharedText name_;
  ValueParts valueParts_;  // holds the line too
};

class Entry;

/// A position on one field of an entry (present), on a name the entry lacks (missing), or on
/// nothing (null).
///
/// The handle owns nothing; it stays valid while its entry lives and the field is not removed.
/// A missing handle converts to true: test existence with `isMissing()`; the conversion serves
/// iteration (`for (h = e.firstField(); h; h.next())`).
class FieldHandle {
 public:
  /// Fields by key; the nodes of an entry stored in a `File` come from the file's pool.
  typedef std::map<std::string, Field, std::less<std::string>,
                   PoolAllocator<std::pair<const std::string, Field>>>
      FieldsMap;

  /// The null handle: name "{null}", no entry, converts to false.
  FieldHandle();

  /// The map key of the field, the requested name of a missing handle, or "{null}".
  const std::string& name() const { return xname_; }
  bool isMissing() const { return missing_; }
  /// The designated field; only for present handles.
  const Field* operator->() const { return &field_->second; }
  const Entry* entry() const { return entry_; }

  /// The parts concatenated, `String` parts expanded through the entry; empty when missing.
  std::string value() const;

  /// Appends `p`; a missing handle first creates its field (which then gets `line`).
  FieldHandle& add(const ValuePart& p, int line);
  FieldHandle& operator<<(const ValuePart& p) { return add(p, -1); }
  FieldHandle& operator+=(const ValuePart& p) { return add(p, -1); }
  /// Appends copies of `[first, last)`, creating the field first as `add` does.
  template <class InputIterator>
  FieldHandle& append(InputIterator first, const InputIterator& last, int line);
  /// Removes all parts of the field, keeping the field; nothing on a missing handle.
  void clear();

  explicit operator bool() const;
  /// Moves to the next field in key order; past the last one the handle becomes null.
  void next();
  FieldHandle& operator++() {
    next();
    return *this;
  }

 protected:
  FieldHandle(Entry* e, const std::string& name);
  FieldHandle(Entry* e, FieldsMap::iterator f);

 private:
  friend class Entry;
  void materialize(int line);

  std::string xname_;
  bool missing_;
  FieldsMap::iterator field_;
  Entry* entry_;
};

/// One bibliography entry: type, citation key and fields filed under lower-cased names.
///
/// Lookups take names exactly as passed (no case folding), so callers use lower-case names.
/// `String` parts render through `valueOf`, which is empty here and looks the macro up in the
/// file for entries stored in a `File`.
class Entry {
 public:
  typedef FieldHandle::FieldsMap FieldsMap;

  Entry();
  /// The sort key starts as the key; the comment is empty.
  Entry(const std::string& type, const std::string& key, int line);
  virtual ~Entry();
  /// A copy keeps its fields on the heap, whatever the original's storage.
  Entry(const Entry& e);
  Entry& operator=(const Entry& e);
  /// The fields move to the heap when `e` keeps them in a file's pool (which then allocates),
  /// so that the new entry does not depend on the file.
  Entry(Entry&& e) noexcept;
  /// Assignment keeps this entry's storage: fields of `e` stored elsewhere are moved one by one.
  Entry& operator=(Entry&& e) noexcept;

  const std::string& type() const { return type_.get(); }
  const std::string& key() const { return key_; }
  int line() const { return line_; }
  const std::string& comment() const { return comment_; }
  void setComment(const std::string& s) { comment_ = s; }
  const std::string& sortKey() const { return sortKey_ ? *sortKey_ : key_; }
  void setSortKey(const std::string& s);
  const FieldsMap& fields() const { return fieldsMap_; }

  /// The field filed under `name` lower-cased, created with `name` and `line` if new; an
  /// existing field is handed back unchanged.
  FieldHandle addField(const std::string& name, int line);
  /// A present handle if `fieldName` is exactly a key, else a missing handle for it.
  ///
  /// Callable on a const entry so that readers of a file can render fields; the handle's
  /// modifying operations must then not be used.
  FieldHandle field(const std::string& fieldName) const;
  bool hasField(const std::string& fieldName) const;
  /// The first field in key order, or the null handle.
  FieldHandle firstField() const;
  /// The longest key (the first in key order among equals); empty when there are no fields.
  const std::string& longestFieldName() const;

 protected:
  /// Copies or moves `e` with its fields stored in `pool` (none: the heap).
  Entry(const Entry& e, NodePool* pool);
  Entry(Entry&& e, NodePool* pool);
  /// Moves `e` with its fields where they are and its names shared as they are: whatever holds
  /// them must outlive this entry.
  struct InPlace {};
  Entry(Entry&& e, InPlace) noexcept;

  /// The text of the macro `name`; the empty string for a free-standing entry.
  virtual std::string valueOf(const std::string& name) const;

 private:
  friend class FieldHandle;

  // Points the type and the names of fields copied or moved in at their keys or at the file's
  // copy.
  void shareNames();

  SharedText type_;
  std::string key_;
  FieldsMap fieldsMap_;
  std::unique_ptr<std::string> sortKey_;  // only once set: until then the sort key is the key
  int line_;
  std::string comment_;
};

/// `name` with 'A'..'Z' turned into 'a'..'z'; other bytes unchanged.
std::string lowerCased(const std::string& name);

template <class InputIterator>
FieldHandle& FieldHandle::append(InputIterator first, const InputIterator& last, int line) {
  materialize(line);
  field_->second.valueParts_.append(first, last);
  return *this;
}

}  // namespace zelbib

#endif
