// Memory for the many small nodes of a file's field maps, and the names their fields share.
#ifndef ZELBIBTEX_NODEPOOL_H
#define ZELBIBTEX_NODEPOOL_H

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace zelbib {

/// Hands out memory for objects of one size and alignment (fixed by the first request) from
/// blocks it owns; other requests go to the heap. Keeps one copy of each text `share` is asked
/// for, for texts that many objects have in common.
///
/// Memory given back is kept for reuse; all blocks and texts are freed together with the pool,
/// so every object taken from it must be given back or destroyed before the pool is. Not
/// thread-safe.
class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  ~NodePool();

  /// Memory for one object of `size` bytes aligned to `align`.
  void* allocate(std::size_t size, std::size_t align);
  /// Gives back `p`, taken by `allocate(size, align)`.
  void deallocate(void* p, std::size_t size, std::size_t align) noexcept;

  /// The pool's copy of `s`, valid as long as the pool.
  const std::string* share(const std::string& s) { return &*texts_.insert(s).first; }

 private:
  struct FreeNode {
    FreeNode* next;
  };

  void* allocateSlow(std::size_t size, std::size_t align);

  std::size_t size_ = 0;  // the size served
  std::size_t align_ = 0;
  std::size_t slot_ = 0;  // what one object takes in a block
  FreeNode* free_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t blockSize_ = 0;
  std::vector<void*> blocks_;  // those it owns
  std::unordered_set<std::string> texts_;
};

/// An allocator that takes single objects from a `NodePool`, or from the heap when it has none.
///
/// A container copied keeps to the heap, and one assigned to or moved into keeps its own
/// allocator: only what was built on a pool lives in it.
template <class T>
class PoolAllocator {
 public:
  typedef T value_type;
  typedef std::false_type propagate_on_container_copy_assignment;
  typedef std::false_type propagate_on_container_move_assignment;
  typedef std::false_type propagate_on_container_swap;
  typedef std::false_type is_always_equal;

  PoolAllocator() noexcept = default;
  explicit PoolAllocator(NodePool* pool) noexcept : pool_(pool) {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>& other) noexcept : pool_(other.pool()) {}

  T* allocate(std::size_t n) {
    if (pool_ != nullptr && n == 1) return static_cast<T*>(pool_->allocate(sizeof(T), alignof(T)));
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (pool_ != nullptr && n == 1)
      pool_->deallocate(p, sizeof(T), alignof(T));
    else
      ::operator delete(p);
  }
  PoolAllocator select_on_container_copy_construction() const { return PoolAllocator(); }

  NodePool* pool() const { return pool_; }

 private:
  NodePool* pool_ = nullptr;
};

template <class T, class U>
bool operator==(const PoolAllocator<T>& a, const PoolAllocator<U>& b) {
  return a.pool() == b.pool();
}
template <class T, class U>
bool operator!=(const PoolAllocator<T>& a, const PoolAllocator<U>& b) {
  return a.pool() != b.pool();
}

}  // namespace zelbib

#endif
