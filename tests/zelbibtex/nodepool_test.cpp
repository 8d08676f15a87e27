// Node pools that take their blocks from a block source in turn, as the pieces read on one
// thread do, and go on alone once detached.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "zelbibtex/nodepool.h"

namespace {

using zelbib::BlockSource;
using zelbib::NodePool;
using zelbib::PoolAllocator;

typedef std::map<int, std::string, std::less<int>, PoolAllocator<std::pair<const int, std::string>>>
    Map;

// `n` entries whose texts need heap storage, so that overlapping nodes would show.
void fill(Map& m, int from, int n) {
  for (int i = from; i < from + n; ++i)
    m.emplace(i, "a text long enough for the heap, number " + std::to_string(i));
}

void expectFilled(const Map& m, int from, int n) {
  ASSERT_EQ(m.size(), static_cast<size_t>(n));
  for (int i = from; i < from + n; ++i)
    EXPECT_EQ(m.at(i), "a text long enough for the heap, number " + std::to_string(i));
}

TEST(NodePoolTest, PoolsFilledInTurnShareTheSourceWithoutOverlapping) {
  // Sizes within a block, around a block's end and past the source's chunks.
  for (int n : {1, 17, 300, 3000}) {
    SCOPED_TRACE(n);
    BlockSource source;
    NodePool a, b, c;
    Map ma{Map::allocator_type(&a)}, mb{Map::allocator_type(&b)}, mc{Map::allocator_type(&c)};
    a.attach(&source);
    fill(ma, 0, n);
    a.detach();
    b.attach(&source);
    fill(mb, n, n);
    // A node given back serves its pool again.
    mb.erase(n);
    fill(mb, n, 1);
    b.detach();
    // Detached, a pool grows on blocks of its own while the next one takes from the source.
    c.attach(&source);
    fill(ma, n, n);
    fill(mc, 2 * n, n);
    c.detach();
    expectFilled(ma, 0, 2 * n);
    expectFilled(mb, n, n);
    expectFilled(mc, 2 * n, n);
    if (n == 300) {
      // The next pool starts where the one before it stopped.
      const auto last = reinterpret_cast<std::uintptr_t>(&*ma.find(n - 1));
      const auto first = reinterpret_cast<std::uintptr_t>(&*mb.find(n + 1));
      EXPECT_LT(last, first);
      EXPECT_LT(first - last, std::uintptr_t(4096));
    }
  }
}

TEST(NodePoolTest, PoolsGoBeforeTheirSourceAndFreeOnlyTheirOwnBlocks) {
  // The sanitizer builds tell a block freed twice or one used after it went.
  auto source = std::make_unique<BlockSource>();
  {
    NodePool pool;
    Map m{Map::allocator_type(&pool)};
    pool.attach(source.get());
    fill(m, 0, 500);
    pool.detach();
    fill(m, 500, 800);
    m.clear();
    fill(m, 0, 1400);
    expectFilled(m, 0, 1400);
  }
  source.reset();
}

}  // namespace
