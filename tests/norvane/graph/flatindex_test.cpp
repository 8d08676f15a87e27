// The flat index against a plain map, with hashes that collide in every way the probing meets.
#include "norvane/graph/flatindex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace nrv {
namespace {

TEST(FlatIndexTest, NumbersTextsInOrderOfFirstSightWhateverTheHashes) {
  const struct {
    const char* what;
    std::function<std::uint64_t(const std::string&)> hash;
  } hashes[] = {
      {"text hash", [](const std::string& t) { return textHash(t); }},
      {"one hash for all", [](const std::string&) { return std::uint64_t{42}; }},
      {"one slot, tags apart", [](const std::string& t) { return textHash(t) << 32 | 5; }},
      {"one tag, slots apart",
       [](const std::string& t) { return std::uint64_t{7} << 32 | (textHash(t) & 0xffffffff); }},
  };
  // Repeats near and far, the empty text, and enough texts for the table to grow several times.
  std::vector<std::string> texts = {"a", "", "b", "a", "", "ab", "ba"};
  for (int k = 0; k < 300; ++k) texts.push_back("t" + std::to_string(k * 7 % 113));
  texts.insert(texts.end(), {"b", "ab", "a"});
  for (const bool reserved : {false, true}) {
    for (const auto& h : hashes) {
      SCOPED_TRACE(std::string(h.what) + (reserved ? ", reserved" : ""));
      FlatIndex index;
      if (reserved) index.reserve(texts.size());
      std::vector<std::string> numbered;
      std::map<std::string, std::uint32_t> expected;
      for (const std::string& t : texts) {
        const auto [number, isNew] =
            index.findOrAdd(h.hash(t), [&](std::uint32_t n) { return numbered.at(n) == t; });
        const auto [it, fresh] = expected.emplace(t, static_cast<std::uint32_t>(expected.size()));
        EXPECT_EQ(isNew, fresh) << t;
        EXPECT_EQ(number, it->second) << t;
        if (isNew) numbered.push_back(t);
        index.prefetch(h.hash(t));
      }
      EXPECT_EQ(index.size(), expected.size());
    }
  }
}

}  // namespace
}  // namespace nrv
