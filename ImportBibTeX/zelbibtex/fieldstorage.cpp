// Shared texts and part lists.
#include "zelbibtex/fieldstorage.h"

#include <memory>

namespace zelbib {

// One shared object without the ownership bit, so `release` never deletes it; being local to the
// function, it is built at first use, whatever the order of static initialization.
const std::string& SharedText::empty() {
  static const std::string none;
  return none;
}

void SharedText::own(const std::string& s) {
  if (s.empty()) {
    borrow(&empty());
    return;
  }
  // Made before the old text goes, which `s` may be.
  std::string* copy = new std::string(s);
  release();
  bits_ = reinterpret_cast<std::uintptr_t>(copy) | kOwned;
}

// Only an owned string changes hands; a borrowed one is copied and `t` keeps its loan.
void SharedText::take(SharedText& t) {
  if (!t.owned()) {
    own(t.get());
    return;
  }
  release();
  bits_ = t.bits_;
  t.bits_ = reinterpret_cast<std::uintptr_t>(&empty());
}

void FieldParts::push_back(ValuePart&& p) {
  if (many_) {
    heap_->push_back(std::move(p));
  } else if (size_ == 0) {
    one_ = std::move(p);
    size_ = 1;
  } else {
    // Both allocations come before `one_` is touched, so a failed one leaves the list as it was.
    // `one_` must be destroyed before `heap_` takes over its storage in the union.
    std::unique_ptr<std::vector<ValuePart>> heap(new std::vector<ValuePart>());
    heap->reserve(2);
    heap->push_back(std::move(one_));
    heap->push_back(std::move(p));
    one_.~ValuePart();
    heap_ = heap.release();
    many_ = true;
  }
}

void FieldParts::clear() noexcept {
  destroy();
  // `destroy` leaves the union without a live member, so `one_` is constructed here, not assigned.
  new (&one_) ValuePart();
  many_ = false;
  size_ = 0;
}

void FieldParts::take(FieldParts& o) noexcept {
  destroy();
  held_ = o.held_;
  if (o.many_) {
    heap_ = o.heap_;
    many_ = true;
    new (&o.one_) ValuePart();
    o.many_ = false;
  } else {
    new (&one_) ValuePart(std::move(o.one_));
    many_ = false;
    size_ = o.size_;
    o.one_ = ValuePart();
  }
  o.size_ = 0;
}

void FieldParts::destroy() noexcept {
  if (many_)
    delete heap_;
  else
    one_.~ValuePart();
}

}  // namespace zelbib
