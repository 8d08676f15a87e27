// The values of one side (nodes or edges) of a property: sparse while few ids hold one, dense
// after.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace nrv {

/// Values by element id, each id without one reading as the default the caller passes.
///
/// Sparse form: ascending ids with their values side by side, for properties that only some
/// elements carry (most BibTeX fields). Dense form: one slot per id up to the id bound. A store
/// turns dense, for good, once its values pass an eighth of the id bound or when a write out of
/// id order would have to move many of them; until then writes in ascending id order append.
/// Reading is a binary search while sparse, an index once dense.
template <class T>
class ValueStore {
 public:
  const T& get(unsigned id, const T& def) const {
    if (dense_) return id < values_.size() ? values_[id].v : def;
    std::size_t k = position(id);
    return k < ids_.size() && ids_[k] == id ? values_[k].v : def;
  }

  /// Stores `v` for `id`; `bound` is the current id bound, to which a dense array grows at once.
  template <class V>
  void set(unsigned id, V&& v, const T& def, unsigned bound) {
    bound = std::max(bound, id + 1);
    if (dense_) {
      if (id >= values_.size()) {
        if (v == def) return;
        growDense(bound, def);
      }
      assign(values_[id].v, std::forward<V>(v));
      return;
    }
    std::size_t k = position(id);
    if (k < ids_.size() && ids_[k] == id) {
      // A value set back to the default stays in place until the next compaction.
      assign(values_[k].v, std::forward<V>(v));
      return;
    }
    if (v == def) return;
    if (ids_.size() - k > kMaxShift || (ids_.size() + 1) * kDenseFraction > bound) {
      makeDense(bound, def);
      assign(values_[id].v, std::forward<V>(v));
      return;
    }
    if (ids_.size() == ids_.capacity()) {
      compact(def);
      k = position(id);
      growSparse();
    }
    ids_.insert(ids_.begin() + static_cast<std::ptrdiff_t>(k), id);
    values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(k), Box{T(std::forward<V>(v))});
  }

  /// Gives `id` the default back, releasing what its value held.
  void reset(unsigned id, const T& def) {
    if (dense_) {
      if (id < values_.size()) assign(values_[id].v, T(def));
      return;
    }
    std::size_t k = position(id);
    if (k < ids_.size() && ids_[k] == id) assign(values_[k].v, T(def));
  }

  /// Drops every value and returns to the sparse form.
  void clear() {
    std::vector<unsigned>().swap(ids_);
    std::vector<Box>().swap(values_);
    dense_ = false;
  }

  /// Calls `f(id, value)` for every id that may hold a value other than `def`, ascending; the
  /// value may still equal the default.
  template <class F>
  void forEach(F&& f) const {
    for (std::size_t k = 0; k < values_.size(); ++k)
      f(dense_ ? static_cast<unsigned>(k) : ids_[k], values_[k].v);
  }

  bool isDense() const { return dense_; }

 private:
  // A box keeps std::vector<bool> from standing in for the array of booleans.
  struct Box {
    T v;
  };
  // Past an eighth of the ids a slot per id costs about what sorted pairs cost for most types,
  // and reads become an index.
  static constexpr std::size_t kDenseFraction = 8;
  // Out-of-order writes into a long sparse store would each move its tail.
  static constexpr std::size_t kMaxShift = 1024;

  std::size_t position(unsigned id) const {
    if (!ids_.empty() && id > ids_.back()) return ids_.size();
    return static_cast<std::size_t>(std::lower_bound(ids_.begin(), ids_.end(), id) - ids_.begin());
  }

  // Swapping in a fresh copy gives back the old value's memory, which assignment may keep.
  static void assign(T& slot, T&& v) {
    using std::swap;
    swap(slot, v);
  }
  static void assign(T& slot, const T& v) { assign(slot, T(v)); }

  // Drops values set back to the default, so that they do not count towards growth.
  void compact(const T& def) {
    std::size_t out = 0;
    for (std::size_t k = 0; k < ids_.size(); ++k) {
      if (values_[k].v == def) continue;
      if (out != k) {
        ids_[out] = ids_[k];
        assign(values_[out].v, std::move(values_[k].v));
      }
      ++out;
    }
    ids_.resize(out);
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(out), values_.end());
  }

  void makeDense(unsigned bound, const T& def) {
    std::vector<Box> grown(bound, Box{def});
    for (std::size_t k = 0; k < ids_.size(); ++k) assign(grown[ids_[k]].v, std::move(values_[k].v));
    std::vector<unsigned>().swap(ids_);
    values_.swap(grown);
    dense_ = true;
  }

  // Growing by half rather than doubling keeps less slack in stores that stay sparse.
  void growSparse() {
    if (ids_.size() < ids_.capacity()) return;
    const std::size_t capacity = std::max<std::size_t>(4, ids_.size() + ids_.size() / 2);
    ids_.reserve(capacity);
    values_.reserve(capacity);
  }

  // Grows by half at least, so that ids valuated one after the other do not copy each time.
  void growDense(unsigned bound, const T& def) {
    if (bound > values_.capacity())
      values_.reserve(std::max<std::size_t>(bound, values_.capacity() + values_.capacity() / 2));
    values_.resize(bound, Box{def});
  }

  std::vector<unsigned> ids_;
  std::vector<Box> values_;
  bool dense_ = false;
};

}  // namespace nrv
