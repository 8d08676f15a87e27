// The reader's token window.
#include "zelbibtex/fastparser.h"

#include <antlr/TokenStream.hpp>

namespace zelbib {

namespace {

// Lookahead of the reader's parsers is at most two tokens.
const std::size_t kFirstSlots = 8;

}  // namespace

TokenWindow::TokenWindow(antlr::TokenStream& input)
    : antlr::TokenBuffer(input),
      tokens_(kFirstSlots),
      types_(kFirstSlots),
      mask_(kFirstSlots - 1) {}

unsigned int TokenWindow::mark() {
  if (toConsume_ != 0) drop();
  if (markers_++ == 0) markFloor_ = next_;
  return static_cast<unsigned int>(next_);
}

void TokenWindow::rewind(unsigned int m) {
  if (toConsume_ != 0) drop();
  if (markers_ > 0) --markers_;
  // Marks are positions modulo 2^32, and rewinding goes back a few tokens only.
  next_ -= static_cast<unsigned int>(next_) - m;
}

void TokenWindow::fetch() {
  std::size_t oldest = markers_ != 0 && markFloor_ < next_ ? markFloor_ : next_;
  if (end_ - oldest == tokens_.size()) {
    std::vector<antlr::RefToken> tokens(tokens_.size() * 2);
    std::vector<int> types(types_.size() * 2);
    std::size_t mask = tokens.size() - 1;
    for (std::size_t p = oldest; p != end_; ++p) {
      tokens[p & mask] = tokens_[p & mask_];
      types[p & mask] = types_[p & mask_];
    }
    tokens_.swap(tokens);
    types_.swap(types);
    mask_ = mask;
  }
  antlr::RefToken& slot = tokens_[end_ & mask_];
  slot = input.nextToken();
  types_[end_ & mask_] = slot->getType();
  ++end_;
}

}  // namespace zelbib
