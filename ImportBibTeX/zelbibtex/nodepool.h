// Memory for the many small nodes of a file's field maps, taken from large blocks.
#ifndef ZELBIBTEX_NODEPOOL_H
#define ZELBIBTEX_NODEPOOL_H

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

namespace zelbib {

/// Hands out memory for objects of one size (fixed by the first request) from blocks it owns;
/// other sizes go to the heap.
///
/// Returned objects are kept for reuse and all blocks are freed together with the pool, so
/// every object taken from it must be given back or destroyed before the pool is. Not
/// thread-safe.
class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  ~NodePool();

  /// Memory for one object of `size` bytes, aligned as any object of that size.
  void* allocate(std::size_t size);
  /// Gives back `p`, taken by `allocate(size)`.
  void deallocate(void* p, std::size_t size) noexcept;

 private:
  struct FreeNode {
    FreeNode* next;
  };

  void* allocateSlow(std::size_t size);

  std::size_t size_ = 0;  // the size served
  std::size_t slot_ = 0;  // what one object takes in a block
  FreeNode* free_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t blockSize_ = 0;
  std::vector<void*> blocks_;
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
    if (pool_ != nullptr && n == 1) return static_cast<T*>(pool_->allocate(sizeof(T)));
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (pool_ != nullptr && n == 1)
      pool_->deallocate(p, sizeof(T));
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
