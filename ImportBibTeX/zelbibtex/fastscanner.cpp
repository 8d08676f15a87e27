// The reader's token objects and their recycling.
#include "zelbibtex/fastscanner.h"

#include <antlr/TokenRefCount.hpp>

namespace zelbib {

namespace {

// The number of references to the token `t` holds. The runtime hands out a token's shared count
// only with one more reference taken, which is given back at once; `t` keeps it above zero.
unsigned int useCount(const antlr::RefToken& t) {
  antlr::TokenRef* ref = antlr::TokenRef::getRef(t.get());
  const unsigned int count = ref->count - 1;
  ref->decrement();
  return count;
}

}  // namespace

void ReaderToken::renew(int type, int line, int column) {
  setType(type);
  this->line = line;
  col = column;
  text.clear();
}

antlr::RefToken FastScanner::makeToken(int type) {
  if (tokenFactory != &ReaderToken::factory) return antlr::CharScanner::makeToken(type);
  // The list runs from the oldest token, at nextFree_, round to the newest, and tokens are
  // dropped about in the order they were made.
  if (!tokens_.empty() && useCount(tokens_[nextFree_]) == 1) {
    antlr::RefToken& t = tokens_[nextFree_];
    if (++nextFree_ == tokens_.size()) nextFree_ = 0;
    static_cast<ReaderToken*>(t.get())->renew(type, inputState->tokenStartLine,
                                              inputState->tokenStartColumn);
    return t;
  }
  // The oldest is still held: a new token goes in before it, as the newest, and the search
  // goes on after the one held.
  std::vector<antlr::RefToken>::iterator made =
      tokens_.insert(tokens_.begin() + static_cast<std::ptrdiff_t>(nextFree_),
                     antlr::CharScanner::makeToken(type));
  antlr::RefToken t = *made;
  nextFree_ = (nextFree_ + 2) % tokens_.size();
  return t;
}

void FastScanner::slowConsume() { antlr::CharScanner::consume(); }

void FastScanner::slowSkipBlanks() {
  bool save = saveConsumedInput;
  saveConsumedInput = false;
  for (;;) {
    int c = LA(1);
    if (c == ' ' || c == '\t') {
      consume();
    } else if (c == '\n') {
      consume();
      newline();
    } else if (c == '\r' && LA(2) == '\n') {
      consume();
      consume();
      newline();
    } else if (c == '%') {
      do consume();
      while (LA(1) != '\n' && LA(1) >= 3 && LA(1) <= 255);
    } else {
      break;
    }
  }
  saveConsumedInput = save;
}

}  // namespace zelbib
