// Loops and sums over several threads whose results do not depend on the number of threads.
#ifndef NORVANE_LAYOUT_FM3_PARALLEL_H
#define NORVANE_LAYOUT_FM3_PARALLEL_H

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "machine/cores.h"

namespace nrv {
namespace fm3 {

/// A number of threads to share loops out over: a oneTBB arena of that many slots, made when
/// first used. Idle threads sleep instead of waiting at a barrier, so a loop costs little more
/// than its work even when other programs keep some of the cores busy.
class Workers {
 public:
  /// 0 counts as 1; one thread runs every loop in the caller. `yielding` workers get only the
  /// cores that other arenas leave, for work done beside work that is waited for.
  explicit Workers(unsigned threads, bool yielding = false) : threads_(std::max(1u, threads)) {
    if (threads_ > 1) {
      machine::capMallocArenasForThreads(threads_);
      arena_ = std::make_unique<tbb::task_arena>(
          static_cast<int>(threads_), 1,
          yielding ? tbb::task_arena::priority::low : tbb::task_arena::priority::normal);
    }
  }

  unsigned threads() const { return threads_; }

  /// The slot of the calling thread in the arena, below threads(); 0 outside any loop.
  static unsigned slot() {
    const int index = tbb::this_task_arena::current_thread_index();
    return index < 0 ? 0u : static_cast<unsigned>(index);
  }

  /// Runs body(i) for every i in [0, count). The indices go out in chunks of `chunk` whose
  /// bounds depend on count and chunk only, so a body that writes only its own outputs gives
  /// the same result with any number of threads. An exception thrown by a body cancels the
  /// other chunks and leaves here.
  template <class Body>
  void forEach(std::size_t count, std::size_t chunk, const Body& body) const {
    chunk = std::max<std::size_t>(chunk, 1);
    const std::size_t chunks = (count + chunk - 1) / chunk;
    if (!arena_ || chunks <= 1) {
      for (std::size_t i = 0; i < count; ++i) body(i);
      return;
    }
    arena_->execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<std::size_t>(0, chunks, 1),
          [&](const tbb::blocked_range<std::size_t>& r) {
            for (std::size_t c = r.begin(); c != r.end(); ++c) {
              const std::size_t end = std::min(count, (c + 1) * chunk);
              for (std::size_t i = c * chunk; i < end; ++i) body(i);
            }
          },
          tbb::simple_partitioner());
    });
  }

 private:
  unsigned threads_;
  std::unique_ptr<tbb::task_arena> arena_;
};

/// forEach on the workers, or in the caller when there are none (a loop too small to share).
template <class Body>
void parallelFor(const Workers* workers, std::size_t count, std::size_t chunk, const Body& body) {
  if (workers != nullptr) {
    workers->forEach(count, chunk, body);
  } else {
    for (std::size_t i = 0; i < count; ++i) body(i);
  }
}

/// The sum of term(i) over i in [0, count), added up in blocks of fixed size and then block by
/// block in order: the same bits with any number of threads. T needs T{} as zero and +=.
template <class T, class Term>
T parallelSum(const Workers* workers, std::size_t count, const Term& term) {
  constexpr std::size_t kBlock = 2048;
  const std::size_t blocks = (count + kBlock - 1) / kBlock;
  std::vector<T> partial(blocks, T{});
  parallelFor(workers, blocks, 1, [&](std::size_t b) {
    T sum{};
    const std::size_t end = std::min(count, (b + 1) * kBlock);
    for (std::size_t i = b * kBlock; i < end; ++i) sum += term(i);
    partial[b] = sum;
  });
  T total{};
  for (const T& p : partial) total += p;
  return total;
}

/// Two sums at once, for parallelSum.
struct SumPair {
  double a = 0;
  double b = 0;
  SumPair& operator+=(const SumPair& o) {
    a += o.a;
    b += o.b;
    return *this;
  }
};

}  // namespace fm3
}  // namespace nrv

#endif
