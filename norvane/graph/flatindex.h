// Dense numbers for texts, probed with hashes worked out beforehand: where one thread must file
// texts in order, other threads can do the hashing side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace nrv {

/// The hash FlatIndex expects of a text.
inline std::uint64_t textHash(std::string_view text) { return std::hash<std::string_view>()(text); }

/// Numbers 0, 1, 2... handed out in order of first sight. The texts stay with the caller, who
/// tells whether number n holds a text; the index keeps 8 bytes per slot and one hash per
/// number, open addressing at most half full.
class FlatIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  /// The number of the text of hash `h` for which `same(number)` is true, and false; or, when
  /// none is, the next number (size() before the call) and true.
  template <class Same>
  std::pair<std::uint32_t, bool> findOrAdd(std::uint64_t h, Same&& same) {
    if (2 * (hashes_.size() + 1) > slots_.size()) grow();
    const std::uint32_t tag = tagOf(h);
    for (std::size_t at = h & mask_;; at = (at + 1) & mask_) {
      Slot& s = slots_[at];
      if (s.value == kNone) {
        s = {tag, static_cast<std::uint32_t>(hashes_.size())};
        hashes_.push_back(h);
        return {s.value, true};
      }
      if (s.tag == tag && same(s.value)) return {s.value, false};
    }
  }
  /// Brings the first slot of hash `h` towards the cache, for a probe soon after.
  void prefetch(std::uint64_t h) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[h & mask_]);
  }
  /// The number in the first slot of hash `h` when its tag fits, else kNone: likely the number
  /// findOrAdd() will give, for prefetching what `same` reads.
  std::uint32_t candidate(std::uint64_t h) const {
    if (slots_.empty()) return kNone;
    const Slot& s = slots_[h & mask_];
    return s.value != kNone && s.tag == tagOf(h) ? s.value : kNone;
  }
  void reserve(std::size_t n) {
    hashes_.reserve(n);
    if (2 * n > slots_.size()) rehash(2 * n);
  }
  std::size_t size() const { return hashes_.size(); }

 private:
  struct Slot {
    std::uint32_t tag, value;
  };
  static std::uint32_t tagOf(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }
  void grow() { rehash(slots_.empty() ? 16 : 2 * slots_.size()); }
  void rehash(std::size_t atLeast) {
    std::size_t n = 16;
    while (n < atLeast) n *= 2;
    slots_.assign(n, Slot{0, kNone});
    mask_ = n - 1;
    for (std::size_t v = 0; v < hashes_.size(); ++v) {
      std::size_t at = hashes_[v] & mask_;
      while (slots_[at].value != kNone) at = (at + 1) & mask_;
      slots_[at] = {tagOf(hashes_[v]), static_cast<std::uint32_t>(v)};
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::uint64_t> hashes_;  // by number
  std::size_t mask_ = 0;
};

}  // namespace nrv
