// The block window of the reader's input.
#include "zelbibtex/blockinput.h"

#include <algorithm>

namespace zelbib {

bool BlockInputBuffer::refill(size_t ahead) {
  if (eof_) return false;
  // The window may start no later than the next byte, the oldest active mark or the held offset,
  // whichever comes first, because a rewind or seek must still find its bytes there.
  size_t keep = nMarkers > 0 && markFloor_ < pos_ ? markFloor_ : pos_;
  if (held_ && holdFloor_ - base_ < keep) keep = static_cast<size_t>(holdFloor_ - base_);
  // Line feeds have to be counted before the copy below overwrites the bytes that are dropped.
  if (countLineFeeds_) countUpTo(base_ + keep);
  size_t kept = end_ - keep;
  if (keep > 0) {
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(keep),
              buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
    base_ += keep;
    pos_ -= keep;
    markFloor_ = markFloor_ >= keep ? markFloor_ - keep : 0;
    end_ = kept;
  }
  while (pos_ + ahead >= end_ && !eof_) {
    // Room is made before reading: with a full buffer the read would ask for zero bytes, and a
    // count of 0 is taken as the end of the stream.
    if (buffer_.size() - end_ < block_ / 2) buffer_.resize(buffer_.size() * 2);
    in_.read(reinterpret_cast<char*>(buffer_.data() + end_),
             static_cast<std::streamsize>(buffer_.size() - end_));
    std::streamsize got = in_.gcount();
    end_ += static_cast<size_t>(got);
    if (got == 0) eof_ = true;
  }
  return pos_ + ahead < end_;
}

void BlockInputBuffer::countUpTo(uint64_t at) {
  if (at <= lineFeedsTo_) return;
  const unsigned char* p = buffer_.data() + (lineFeedsTo_ - base_);
  lineFeeds_ += static_cast<uint64_t>(std::count(p, p + (at - lineFeedsTo_), '\n'));
  lineFeedsTo_ = at;
}

uint64_t BlockInputBuffer::lineFeedsBefore(uint64_t at) {
  countUpTo(at);
  return lineFeeds_;
}

}  // namespace zelbib
