// The reader's token window.
#include "zelbibtex/fastparser.h"

#include <algorithm>
#include <antlr/TokenStream.hpp>

namespace zelbib {

namespace {

// Consumed tokens are erased from the front in batches of this many.
const std::size_t kDropBatch = 16;

}  // namespace

unsigned int TokenWindow::mark() {
  if (toConsume_ != 0) drop();
  ++markers_;
  return static_cast<unsigned int>(base_ + pos_);
}

void TokenWindow::rewind(unsigned int m) {
  if (toConsume_ != 0) drop();
  if (markers_ > 0) --markers_;
  pos_ = static_cast<std::size_t>(m - static_cast<unsigned int>(base_));
}

void TokenWindow::drop() {
  // As in the runtime's buffer, consuming tokens that were never looked at consumes nothing.
  pos_ = std::min(pos_ + toConsume_, tokens_.size());
  toConsume_ = 0;
  if (markers_ != 0 || pos_ < kDropBatch) return;
  tokens_.erase(tokens_.begin(), tokens_.begin() + static_cast<std::ptrdiff_t>(pos_));
  types_.erase(types_.begin(), types_.begin() + static_cast<std::ptrdiff_t>(pos_));
  base_ += pos_;
  pos_ = 0;
}

void TokenWindow::fetch() {
  tokens_.push_back(input.nextToken());
  types_.push_back(tokens_.back()->getType());
}

}  // namespace zelbib
