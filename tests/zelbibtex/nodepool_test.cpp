// Node pools: nodes of several sizes of map never overlap, nodes given back serve again, and a
// pool's blocks go with it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "zelbibtex/nodepool.h"

namespace {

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

TEST(NodePoolTest, PoolsKeepTheirNodesApartAndReuseWhatIsGivenBack) {
  // Sizes within a first block, around a block's end and over many blocks.
  for (int n : {1, 17, 300, 3000}) {
    SCOPED_TRACE(n);
    NodePool a, b;
    Map ma{Map::allocator_type(&a)}, mb{Map::allocator_type(&b)};
    fill(ma, 0, n);
    fill(mb, n, n);
    fill(ma, 2 * n, n);
    mb.erase(n);
    const void* freed = nullptr;
    fill(mb, n, 1);
    freed = &*mb.find(n);
    mb.erase(n);
    fill(mb, n, 1);
    EXPECT_EQ(freed, static_cast<const void*>(&*mb.find(n)));
    ASSERT_EQ(ma.size(), static_cast<size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(ma.at(i), "a text long enough for the heap, number " + std::to_string(i));
      EXPECT_EQ(ma.at(2 * n + i),
                "a text long enough for the heap, number " + std::to_string(2 * n + i));
    }
    expectFilled(mb, n, n);
  }
}

TEST(NodePoolTest, APoolFreesItsBlocksOnce) {
  // The sanitizer builds tell a block freed twice or one used after it went.
  NodePool pool;
  Map m{Map::allocator_type(&pool)};
  fill(m, 0, 500);
  m.clear();
  fill(m, 0, 1400);
  expectFilled(m, 0, 1400);
}

}  // namespace
