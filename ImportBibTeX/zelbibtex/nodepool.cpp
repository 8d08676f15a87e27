// The node pool's blocks.
#include "zelbibtex/nodepool.h"

#include <algorithm>

namespace zelbib {

namespace {

// Blocks come from operator new, aligned for any ordinary object.
const std::size_t kMaxAlign = alignof(std::max_align_t);
// Blocks grow from a few nodes, for small files, to this size.
const std::size_t kFirstBlock = 2048;
const std::size_t kLargestBlock = 64 * 1024;

}  // namespace

NodePool::~NodePool() {
  for (void* b : blocks_) ::operator delete(b);
}

void* NodePool::allocate(std::size_t size, std::size_t align) {
  // size_ is 0 until the first request fixes it.
  if (size == size_ && align == align_ && free_ != nullptr) {
    FreeNode* n = free_;
    free_ = n->next;
    return n;
  }
  if (size == size_ && align == align_ && size_ != 0 &&
      end_ - next_ >= static_cast<std::ptrdiff_t>(slot_)) {
    void* p = next_;
    next_ += slot_;
    return p;
  }
  return allocateSlow(size, align);
}

void* NodePool::allocateSlow(std::size_t size, std::size_t align) {
  if (size_ == 0 && size > 0 && align <= kMaxAlign && (align & (align - 1)) == 0) {
    size_ = size;
    align_ = align;
    std::size_t a = std::max(align, alignof(FreeNode));
    slot_ = (std::max(size, sizeof(FreeNode)) + a - 1) / a * a;
  }
  if (size != size_ || align != align_ || size == 0) return ::operator new(size);
  blockSize_ = std::min(std::max(blockSize_ * 2, kFirstBlock), kLargestBlock);
  std::size_t bytes = std::max(blockSize_ / slot_, std::size_t(1)) * slot_;
  blocks_.reserve(blocks_.size() + 1);
  next_ = static_cast<char*>(::operator new(bytes));
  end_ = next_ + bytes;
  blocks_.push_back(next_);
  void* p = next_;
  next_ += slot_;
  return p;
}

void NodePool::deallocate(void* p, std::size_t size, std::size_t align) noexcept {
  if (size != size_ || align != align_ || size_ == 0) {
    ::operator delete(p);
    return;
  }
  FreeNode* n = static_cast<FreeNode*>(p);
  n->next = free_;
  free_ = n;
}

}  // namespace zelbib
