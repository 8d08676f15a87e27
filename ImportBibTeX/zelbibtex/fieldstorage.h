// Compact storage of a field's name and parts: a shared-or-owned text and a part list that keeps
// one part in place.
#ifndef ZELBIBTEX_FIELDSTORAGE_H
#define ZELBIBTEX_FIELDSTORAGE_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "zelbibtex/valuepart.h"

namespace zelbib {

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
class Field;

class FieldParts {
 public:
  typedef ValuePart value_type;
  typedef std::size_t size_type;
  typedef const ValuePart& const_reference;
  typedef const ValuePart* const_iterator;
  typedef const_iterator iterator;

  FieldParts() noexcept : held_(0), many_(false), size_(0) { new (&one_) ValuePart(); }
  FieldParts(const FieldParts& o) : FieldParts() {
    append(o.begin(), o.end());
    held_ = o.held_;
  }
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

  friend class Field;

  union {
    ValuePart one_;                 // while !many_: the part if size_ is 1, else empty
    std::vector<ValuePart>* heap_;  // while many_: two parts or more
  };
  // The owning field's line, kept here beside the flags where it costs no padding of its own: a
  // file holds one field node per field. Copied and moved with the parts; `clear` keeps it.
  int held_;
  bool many_;
  unsigned char size_;
};

}  // namespace zelbib

#endif
