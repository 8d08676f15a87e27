// Bibliography entries, their fields and the value parts a field is made of.
#ifndef ZELBIBTEX_ENTRY_H
#define ZELBIBTEX_ENTRY_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "zelbibtex/nodepool.h"

namespace zelbib {

/// What the content of a value part means.
enum ValuePartType { Braced = 0, Quoted = 1, Number = 2, String = 3 };

/// One piece of a field value: braced or quoted text, a bare number, or a macro name.
class ValuePart {
 public:
  /// Empty content; the type is then not meaningful.
  ValuePart() : type_(Braced) {}
  ValuePart(ValuePartType t, const std::string& v) : type_(t), content_(v) {}
  ValuePart(ValuePartType t, std::string&& v) : type_(t), content_(std::move(v)) {}

  ValuePartType type() const { return type_; }
  /// The stored text; for a `String` part, the macro name.
  const std::string& content() const { return content_; }

 private:
  ValuePartType type_;
  std::string content_;
};

/// A text held by pointer: borrowed from an owner that outlives the holder, or owned.
///
/// Names that many objects have in common are kept once; a copy or a move always owns its text,
/// since it may outlive the owner of a borrowed one.
class SharedText {
 public:
  SharedText() noexcept : bits_(reinterpret_cast<std::uintptr_t>(&empty())) {}
  explicit SharedText(const std::string& s) : SharedText() { own(s); }
  SharedText(const SharedText& t) : SharedText() { own(t.get()); }
  SharedText(SharedText&& t) : SharedText() { take(t); }
  SharedText& operator=(const SharedText& t) {
    if (this != &t) own(t.get());
    return *this;
  }
  SharedText& operator=(SharedText&& t) {
    if (this != &t) take(t);
    return *this;
  }
  ~SharedText() { release(); }

  const std::string& get() const { return *reinterpret_cast<const std::string*>(bits_ & ~kOwned); }
  bool owned() const { return (bits_ & kOwned) != 0; }
  /// Refers to `*s` from now on, which must outlive this holder.
  void borrow(const std::string* s) {
    release();
    bits_ = reinterpret_cast<std::uintptr_t>(s);
  }
  /// Holds a copy of `s` of its own (the empty text is shared).
  void own(const std::string& s);

 private:
  // Strings are aligned to at least 2, which leaves the lowest bit for ownership.
  static const std::uintptr_t kOwned = 1;
  static const std::string& empty();
  void take(SharedText& t);
  void release() {
    if (owned()) delete &get();
  }

  std::uintptr_t bits_;
};

/// The parts of one field: a single part is kept in place, more go to the heap.
///
/// Most fields have one part, for which a vector would cost a heap block of its own. Fields
/// hand it out read-only; as in a vector, the elements are contiguous, iterators are pointers,
/// and any change invalidates them.
class FieldParts {
 public:
  typedef ValuePart value_type;
  typedef std::size_t size_type;
  typedef const ValuePart& const_reference;
  typedef const ValuePart* const_iterator;
  typedef const_iterator iterator;

  FieldParts() noexcept : many_(false), size_(0) { new (&one_) ValuePart(); }
  FieldParts(const FieldParts& o) : FieldParts() { append(o.begin(), o.end()); }
  FieldParts(FieldParts&& o) noexcept : FieldParts() { take(o); }
  FieldParts& operator=(const FieldParts& o) {
    if (this != &o) {
      FieldParts copy(o);
      take(copy);
    }
    return *this;
  }
  FieldParts& operator=(FieldParts&& o) noexcept {
    if (this != &o) take(o);
    return *this;
  }
  ~FieldParts() { destroy(); }

  const_iterator begin() const { return many_ ? heap_->data() : &one_; }
  const_iterator end() const { return begin() + size(); }
  size_type size() const { return many_ ? heap_->size() : size_; }
  bool empty() const { return size() == 0; }
  const ValuePart& front() const { return *begin(); }
  const ValuePart& back() const { return end()[-1]; }
  const ValuePart& operator[](size_type i) const { return begin()[i]; }

  void push_back(const ValuePart& p) { push_back(ValuePart(p)); }
  void push_back(ValuePart&& p);
  template <class InputIterator>
  void append(InputIterator first, const InputIterator& last) {
    for (; first != last; ++first) push_back(*first);
  }
  void clear() noexcept;

 private:
  // Leaves this one holding what `o` held, and `o` empty.
  void take(FieldParts& o) noexcept;
  void destroy() noexcept;

  union {
    ValuePart one_;                 // while !many_: the part if size_ is 1, else empty
    std::vector<ValuePart>* heap_;  // while many_: two parts or more
  };
  bool many_;
  unsigned char size_;
};

/// A named field: its parts concatenated make the value.
///
/// A field in an entry shares its name with the entry's key for it, or with the entry's file,
/// where it can; a field copied or moved out of an entry has its own.
class Field {
 public:
  typedef FieldParts ValueParts;

  Field() : line_(-1) {}
  /// The name is kept as written; `line` is -1 when the field has no source position.
  Field(const std::string& name, int line) : name_(name), line_(line) {}

  const std::string& name() const { return name_.get(); }
  const ValueParts& valueParts() const { return valueParts_; }
  int line() const { return line_; }

 private:
  friend class Entry;
  friend class FieldHandle;

  SharedText name_;
  ValueParts valueParts_;
  int line_;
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
