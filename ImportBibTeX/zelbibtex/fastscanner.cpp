// The reader's token objects and their recycling.
#include "zelbibtex/fastscanner.h"

#include <antlr/TokenRefCount.hpp>
#include <type_traits>

namespace zelbib {

namespace {

// The number of references to the token `t` holds: the runtime keeps the count beside the
// pointer it shares, behind the reference's only member.
unsigned int useCount(const antlr::RefToken& t) {
  static_assert(std::is_standard_layout<antlr::RefToken>::value &&
                    sizeof(antlr::RefToken) == sizeof(antlr::TokenRef*),
                "a token reference is one pointer to its shared count");
  return (*reinterpret_cast<antlr::TokenRef* const*>(&t))->count;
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
  // Tokens are dropped about in the order they were made, so the oldest is tried first; one
  // still held is passed over, and a new token joins the list.
  if (!tokens_.empty()) {
    antlr::RefToken& t = tokens_[nextFree_];
    if (++nextFree_ == tokens_.size()) nextFree_ = 0;
    if (useCount(t) == 1) {
      static_cast<ReaderToken*>(t.get())->renew(type, inputState->tokenStartLine,
                                                inputState->tokenStartColumn);
      return t;
    }
  }
  tokens_.push_back(antlr::CharScanner::makeToken(type));
  return tokens_.back();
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
    } else {
      break;
    }
  }
  saveConsumedInput = save;
}

}  // namespace zelbib
