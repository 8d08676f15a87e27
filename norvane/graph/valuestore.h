// The values of one side (nodes or edges) of a property: sparse while few ids hold one, dense
// after.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "norvane/graph/cells.h"

namespace nrv {

/// Values by element id, each id without one reading as the default the caller passes.
///
/// Sparse form: ascending ids with their values side by side, for properties that only some
/// elements carry (most BibTeX fields). Dense form: one slot per id up to the id bound. A store
/// turns dense, for good, once its values fill enough of the id bound that slots cost little
/// more than pairs (see worthDense) or when a write out of id order would have to move many of
/// them; until then writes in ascending id order append.
/// Reading is a binary search while sparse, an index once dense. `Policy` says how a cell holds
/// a value (see cells.h).
template <class T, class Policy = Cells<T>>
class BasicValueStore {
 public:
  const T& get(unsigned id, const T& def) const {
    if (dense_) return id < cells_.size() ? Policy::value(cells_[id], def) : def;
    std::size_t k = position(id);
    return k < ids_.size() && ids_[k] == id ? Policy::value(cells_[k], def) : def;
  }

  /// Stores `v` for `id`; `bound` is the current id bound, to which a dense array grows at once.
  template <class V>
  void set(unsigned id, V&& v, const T& def, unsigned bound) {
    bound = std::max(bound, id + 1);
    if (dense_) {
      if (id >= cells_.size()) {
        if (v == def) return;
        auto&& held = hold(std::forward<V>(v));
        growDense(bound, def);
        policy_.put(cells_[id], std::forward<decltype(held)>(held), def);
        return;
      }
      policy_.put(cells_[id], std::forward<V>(v), def);
      return;
    }
    std::size_t k = position(id);
    if (k < ids_.size() && ids_[k] == id) {
      // A value set back to the default stays in place until the next compaction.
      policy_.put(cells_[k], std::forward<V>(v), def);
      return;
    }
    if (v == def) return;
    auto&& held = hold(std::forward<V>(v));
    if (ids_.size() - k > kMaxShift || worthDense(ids_.size() + 1, bound)) {
      makeDense(bound, def);
      policy_.put(cells_[id], std::forward<decltype(held)>(held), def);
      return;
    }
    if (ids_.size() == ids_.capacity()) {
      compact(def);
      k = position(id);
      growSparse();
    }
    ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(k), id);
    cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(k), Policy::blank(def));
    policy_.put(cells_[k], std::forward<decltype(held)>(held), def);
  }

  /// Gives `id` the default back, releasing what its value held.
  void reset(unsigned id, const T& def) {
    if (dense_) {
      if (id < cells_.size()) policy_.put(cells_[id], def, def);
      return;
    }
    std::size_t k = position(id);
    if (k < ids_.size() && ids_[k] == id) policy_.put(cells_[k], def, def);
  }

  /// Drops every value and returns to the sparse form.
  void clear() {
    std::vector<unsigned>().swap(ids_);
    std::vector<Cell>().swap(cells_);
    policy_.clear();
    dense_ = false;
  }

  /// Calls `f(id, value)` for every id that may hold a value other than `def`, ascending; the
  /// value may still equal the default.
  template <class F>
  void forEach(const T& def, F&& f) const {
    for (std::size_t k = 0; k < cells_.size(); ++k)
      f(dense_ ? static_cast<unsigned>(k) : ids_[k], Policy::value(cells_[k], def));
  }

  bool isDense() const { return dense_; }
  const Policy& policy() const { return policy_; }

 private:
  using Cell = typename Policy::Cell;

  // Dense once the sorted pairs, with the slack of their growth, would take half of what a
  // cell per id takes: from a third of the ids for shared texts, 44% for texts in cells of
  // their own and for lists, 25% for numbers and colours, 10% for booleans.
  static bool worthDense(std::size_t count, unsigned bound) {
    return count * (sizeof(unsigned) + sizeof(Cell)) * 2 > std::size_t{bound} * sizeof(Cell);
  }
  // Out-of-order writes into a long sparse store would each move its tail.
  static constexpr std::size_t kMaxShift = 1024;

  // `v` may be a value read from this very store, in cells that growth is about to move; a
  // value kept outside the cells needs no copy.
  template <class V>
  static decltype(auto) hold(V&& v) {
    if constexpr (Policy::kValuesOutsideCells)
      return std::forward<V>(v);
    else
      return T(std::forward<V>(v));
  }

  // Where `id` is or would go among the sparse ids. Readers walk ids in ascending order (the
  // exports, the layout), so the last answer or the one after it is tried before a search.
  std::size_t position(unsigned id) const {
    const std::size_t n = ids_.size();
    if (n == 0 || id > ids_.back()) return n;
    std::size_t k = hint_.at.load(std::memory_order_relaxed);
    for (std::size_t at = k; at <= k + 1 && at < n; ++at)
      if (id <= ids_[at] && (at == 0 || ids_[at - 1] < id)) {
        if (at != k) hint_.at.store(at, std::memory_order_relaxed);
        return at;
      }
    k = static_cast<std::size_t>(std::lower_bound(ids_.begin(), ids_.end(), id) - ids_.begin());
    hint_.at.store(k, std::memory_order_relaxed);
    return k;
  }

  // Drops cells set back to the default, so that they do not count towards growth.
  void compact(const T& def) {
    std::size_t out = 0;
    for (std::size_t k = 0; k < ids_.size(); ++k) {
      if (Policy::isDefault(cells_[k], def)) continue;
      if (out != k) {
        ids_[out] = ids_[k];
        std::swap(cells_[out], cells_[k]);
      }
      ++out;
    }
    ids_.resize(out);
    cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(out), cells_.end());
  }

  void makeDense(unsigned bound, const T& def) {
    std::vector<Cell> grown(bound, Policy::blank(def));
    for (std::size_t k = 0; k < ids_.size(); ++k) std::swap(grown[ids_[k]], cells_[k]);
    std::vector<unsigned>().swap(ids_);
    cells_.swap(grown);
    dense_ = true;
  }

  // Growing by half rather than doubling keeps less slack in stores that stay sparse.
  void growSparse() {
    if (ids_.size() < ids_.capacity()) return;
    const std::size_t capacity = std::max<std::size_t>(4, ids_.size() + ids_.size() / 2);
    ids_.reserve(capacity);
    cells_.reserve(capacity);
  }

  // Grows by half at least, so that ids valuated one after the other do not copy each time.
  void growDense(unsigned bound, const T& def) {
    if (bound > cells_.capacity())
      cells_.reserve(std::max<std::size_t>(bound, cells_.capacity() + cells_.capacity() / 2));
    cells_.resize(bound, Policy::blank(def));
  }

  // Atomic so that readers on several threads may share it; a stale hint is only slower.
  struct Hint {
    Hint() = default;
    Hint(const Hint& o) : at(o.at.load(std::memory_order_relaxed)) {}
    Hint& operator=(const Hint& o) {
      at.store(o.at.load(std::memory_order_relaxed), std::memory_order_relaxed);
      return *this;
    }
    mutable std::atomic<std::size_t> at{0};
  };

  std::vector<unsigned> ids_;
  std::vector<Cell> cells_;
  Policy policy_;
  Hint hint_;
  bool dense_ = false;
};

/// The values of one side of a property of type T.
template <class T>
class ValueStore : public BasicValueStore<T> {};

/// Texts start shared (see SharedTextCells); when the first values show that sharing costs
/// more than it saves, the store moves them into cells of their own and keeps them there.
template <>
class ValueStore<std::string> {
 public:
  const std::string& get(unsigned id, const std::string& def) const {
    return sharing_ ? shared_.get(id, def) : own_.get(id, def);
  }
  template <class V>
  void set(unsigned id, V&& v, const std::string& def, unsigned bound) {
    if (!sharing_) {
      own_.set(id, std::forward<V>(v), def, bound);
      return;
    }
    shared_.set(id, std::forward<V>(v), def, bound);
    if (shared_.policy().verdict() == SharedTextCells::Verdict::Own) {
      shared_.forEach(def, [&](unsigned at, const std::string& text) {
        if (text != def) own_.set(at, text, def, bound);
      });
      shared_.clear();
      sharing_ = false;
    }
  }
  void reset(unsigned id, const std::string& def) {
    sharing_ ? shared_.reset(id, def) : own_.reset(id, def);
  }
  void clear() {
    shared_.clear();
    own_.clear();
    sharing_ = true;
  }
  template <class F>
  void forEach(const std::string& def, F&& f) const {
    sharing_ ? shared_.forEach(def, std::forward<F>(f)) : own_.forEach(def, std::forward<F>(f));
  }
  bool isDense() const { return sharing_ ? shared_.isDense() : own_.isDense(); }
  bool isSharing() const { return sharing_; }

 private:
  BasicValueStore<std::string, SharedTextCells> shared_;
  BasicValueStore<std::string> own_;
  bool sharing_ = true;
};

}  // namespace nrv
