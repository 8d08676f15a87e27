// The reader's character input: a window over the file, read by position.
#ifndef ZELBIBTEX_BLOCKINPUT_H
#define ZELBIBTEX_BLOCKINPUT_H

#include <algorithm>
#include <antlr/InputBuffer.hpp>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

namespace zelbib {

/// An input buffer for the reader's lexers that holds a window of the stream's bytes.
///
/// The runtime's buffers queue every character one by one; here lookahead, marks and rewinds
/// are positions in a block read at once. The window starts at the oldest active mark (or the
/// next character), so memory stays at one block whatever the file's size. The lexers call
/// `peek` and `advance` directly, the runtime goes through the virtual interface, and both see
/// the same position.
class BlockInputBuffer : public antlr::InputBuffer {
 public:
  /// Reads from `in`, which must outlive the buffer, `block` bytes at a time (the window grows
  /// beyond when marks need it); a failed stream reads as empty.
  explicit BlockInputBuffer(std::istream& in, size_t block = kBlock)
      : in_(in), block_(std::max<size_t>(block, 2)), buffer_(block_) {}

  /// The byte `i` places ahead (1 = next), or EOF.
  int peek(unsigned int i) {
    if (pos_ + (i - 1) >= end_ && !refill(i - 1)) return EOF;
    return buffer_[pos_ + (i - 1)];
  }
  void advance() {
    if (pos_ < end_ || refill(0)) ++pos_;
  }

  /// The bytes from the next one to the end of the window, at least one unless at the end.
  const unsigned char* run(size_t& length) {
    if (pos_ >= end_) refill(0);
    length = end_ - pos_;
    return buffer_.data() + pos_;
  }
  /// Moves past `n` bytes of the last `run`.
  void skip(size_t n) { pos_ += n; }

  /// The stream offset of the next byte.
  uint64_t offset() const { return base_ + pos_; }
  /// Keeps the bytes from stream offset `from` (not before the window) in the window until
  /// `release`, so that `seek` can go back to them.
  void hold(uint64_t from) {
    held_ = true;
    holdFloor_ = from;
  }
  void release() { held_ = false; }
  /// Moves to stream offset `to`, which lies in the window, and drops every mark.
  void seek(uint64_t to) {
    pos_ = static_cast<size_t>(to - base_);
    nMarkers = 0;
  }
  /// From now on, counts the line feeds of the bytes it drops, for `lineFeedsBefore`.
  void countLineFeeds() { countLineFeeds_ = true; }
  /// The number of line feeds before stream offset `at`, which lies in the window and is not
  /// before an offset asked for earlier.
  uint64_t lineFeedsBefore(uint64_t at);

  int LA(unsigned int i) override { return peek(i); }
  void consume() override { advance(); }
  unsigned int mark() override {
    if (nMarkers++ == 0) markFloor_ = pos_;
    // Marks are offsets in the stream modulo 2^32; rewinding goes back a few bytes only.
    return static_cast<unsigned int>(base_ + pos_);
  }
  void rewind(unsigned int m) override {
    if (nMarkers > 0) --nMarkers;
    uint32_t back = static_cast<uint32_t>(base_ + pos_) - m;
    pos_ -= back;
  }
  void fill(unsigned int) override {}
  int getChar() override {
    int c = peek(1);
    advance();
    return c;
  }
  unsigned int entries() const override { return static_cast<unsigned int>(end_ - pos_); }

 private:
  static const size_t kBlock = 1 << 16;

  // Makes the byte `ahead` places after the next one available, dropping what lies before the
  // window; false at the end of the stream. Out of line, so that `peek` stays small.
  bool refill(size_t ahead);
  // Adds the line feeds from lineFeedsTo_ up to stream offset `at` to lineFeeds_.
  void countUpTo(uint64_t at);

  std::istream& in_;
  size_t block_;
  std::vector<unsigned char> buffer_;
  uint64_t base_ = 0;     // stream offset of buffer_[0]
  size_t pos_ = 0;        // next character
  size_t end_ = 0;        // end of the bytes read
  size_t markFloor_ = 0;  // position of the oldest active mark
  bool eof_ = false;
  bool held_ = false;
  uint64_t holdFloor_ = 0;  // stream offset kept while held_
  bool countLineFeeds_ = false;
  uint64_t lineFeeds_ = 0;    // line feeds before lineFeedsTo_
  uint64_t lineFeedsTo_ = 0;  // stream offset
};

}  // namespace zelbib

#endif
