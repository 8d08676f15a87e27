// How a value store keeps one value: in place, or for texts as a shared, counted copy.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace nrv {

/// One value of type T per cell, held in place. The cell of a value equal to the default
/// holds the default itself.
template <class T>
class Cells {
 public:
  // A box keeps std::vector<bool> from standing in for the array of booleans.
  struct Cell {
    T v;
  };
  static constexpr bool kValuesOutsideCells = false;
  static Cell blank(const T& def) { return Cell{def}; }
  static const T& value(const Cell& c, const T&) { return c.v; }
  static bool isDefault(const Cell& c, const T& def) { return c.v == def; }
  /// Swapping in a fresh copy gives back the old value's memory, which assignment may keep.
  template <class V>
  void put(Cell& c, V&& v, const T&) {
    T fresh(std::forward<V>(v));
    using std::swap;
    swap(c.v, fresh);
  }
  void clear() {}
};

/// A text held once for all the cells that hold it, counted; the last handle frees it.
class CountedText {
 public:
  CountedText() = default;
  explicit CountedText(std::string text) : block_(new Block{std::move(text), 1}) {
    block_->text.shrink_to_fit();
  }
  CountedText(const CountedText& o) : block_(o.block_) {
    if (block_) ++block_->refs;
  }
  CountedText(CountedText&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
  CountedText& operator=(CountedText o) noexcept {
    std::swap(block_, o.block_);
    return *this;
  }
  ~CountedText() {
    if (block_ && --block_->refs == 0) delete block_;
  }
  explicit operator bool() const { return block_ != nullptr; }
  const std::string& text() const { return block_->text; }

 private:
  struct Block {
    std::string text;
    unsigned refs;
  };
  Block* block_ = nullptr;
};

/// Texts as shared handles, a null one standing for the default. Bibliographies repeat long
/// texts entry after entry (a macro for the acknowledgement, the source, the journal), so a
/// text equal to one of the last few stored is shared instead of copied. A text nobody shares
/// costs more than in a cell of its own, so the first values written are weighed: verdict()
/// says whether sharing has paid for itself over them.
class SharedTextCells {
 public:
  using Cell = CountedText;
  static constexpr bool kValuesOutsideCells = true;
  enum class Verdict { Undecided, Share, Own };

  static Cell blank(const std::string&) { return Cell(); }
  static const std::string& value(const Cell& c, const std::string& def) {
    return c ? c.text() : def;
  }
  static bool isDefault(const Cell& c, const std::string&) { return !c; }
  template <class V>
  void put(Cell& c, V&& v, const std::string& def) {
    if (v == def) {
      c = Cell();
      return;
    }
    const std::size_t size = std::string_view(v).size();
    for (std::size_t k = 0; k < recent_.size(); ++k) {
      // The sizes kept beside the handles spare reading texts that cannot match.
      if (recentSize_[k] == size && recent_[k] && recent_[k].text() == v) {
        // Most recently used first, so that texts that keep coming back stay.
        for (; k > 0; --k) {
          std::swap(recent_[k], recent_[k - 1]);
          std::swap(recentSize_[k], recentSize_[k - 1]);
        }
        c = recent_[0];
        weigh(true, v);
        return;
      }
    }
    weigh(false, v);
    Cell fresh(std::string(std::forward<V>(v)));
    for (std::size_t k = recent_.size() - 1; k > 0; --k) {
      recent_[k] = std::move(recent_[k - 1]);
      recentSize_[k] = recentSize_[k - 1];
    }
    recent_[0] = fresh;
    recentSize_[0] = size;
    c = std::move(fresh);
  }
  void clear() { *this = SharedTextCells(); }
  Verdict verdict() const { return verdict_; }

 private:
  static constexpr unsigned kTrial = 1024;
  // Against a cell of its own, a text nobody shares costs its handle and its block (string,
  // count and the allocator's header); a shared one saves the string and its characters.
  static constexpr long kBlockBytes = 48;
  static constexpr long kShareCost =
      static_cast<long>(sizeof(CountedText)) + kBlockBytes - static_cast<long>(sizeof(std::string));
  void weigh(bool shared, const std::string& v) {
    if (verdict_ != Verdict::Undecided) return;
    const long heap = v.size() > 15 ? static_cast<long>(v.size()) + 1 : 0;
    balance_ +=
        shared ? static_cast<long>(sizeof(std::string) - sizeof(CountedText)) + heap : -kShareCost;
    if (++weighed_ == kTrial) verdict_ = balance_ >= 0 ? Verdict::Share : Verdict::Own;
  }

  std::array<CountedText, 8> recent_;
  std::array<std::size_t, 8> recentSize_{};
  long balance_ = 0;
  unsigned weighed_ = 0;
  Verdict verdict_ = Verdict::Undecided;
};

}  // namespace nrv
