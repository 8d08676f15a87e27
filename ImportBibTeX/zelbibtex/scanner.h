// The character scanner under the reader's lexers: the runtime's, with direct input access.
#ifndef ZELBIBTEX_SCANNER_H
#define ZELBIBTEX_SCANNER_H

#include <antlr/CharScanner.hpp>
#include <antlr/MismatchedCharException.hpp>

#include "zelbibtex/memoryinput.h"

namespace zelbib {

/// The runtime's character scanner with lookahead, matching and consumption done in place
/// when the input is a `MemoryInputBuffer`.
///
/// Generated lexers call these operations for every character; declaring them final lets the
/// compiler call them directly, and the input is read without the runtime's queue. Case
/// folding turns 'A'..'Z' into 'a'..'z' only. With any other input buffer the runtime's own
/// operations run.
class FastScanner : public antlr::CharScanner {
 public:
  FastScanner(antlr::InputBuffer* cb, bool caseSensitive) : antlr::CharScanner(cb, caseSensitive) {
    bind();
  }
  FastScanner(antlr::InputBuffer& cb, bool caseSensitive) : antlr::CharScanner(cb, caseSensitive) {
    bind();
  }
  FastScanner(const antlr::LexerSharedInputState& state, bool caseSensitive)
      : antlr::CharScanner(state, caseSensitive) {
    bind();
  }

  int LA(unsigned int i) final {
    if (!input_) return antlr::CharScanner::LA(i);
    int c = input_->peek(i);
    return caseSensitive || c < 'A' || c > 'Z' ? c : c + ('a' - 'A');
  }

  void consume() final {
    if (!input_) {
      antlr::CharScanner::consume();
      return;
    }
    if (inputState->guessing == 0) {
      int c = input_->peek(1);
      if (saveConsumedInput) text += static_cast<char>(c);
      if (c == '\t')
        tab();
      else
        ++inputState->column;
    }
    input_->advance();
  }

  void match(int c) final {
    int la = LA(1);
    if (la != c) throw antlr::MismatchedCharException(la, c, false, this);
    consume();
  }

  void match(const antlr::BitSet& b) final {
    int la = LA(1);
    if (!b.member(static_cast<unsigned int>(la)))
      throw antlr::MismatchedCharException(la, b, false, this);
    consume();
  }

  void match(const char* s) final {
    while (*s != '\0') {
      int la = LA(1), c = (*s++ & 0xFF);
      if (la != c) throw antlr::MismatchedCharException(la, c, false, this);
      consume();
    }
  }

  void matchNot(int c) final {
    int la = LA(1);
    if (la == c) throw antlr::MismatchedCharException(la, c, true, this);
    consume();
  }

  void matchRange(int c1, int c2) final {
    int la = LA(1);
    if (la < c1 || la > c2) throw antlr::MismatchedCharException(la, c1, c2, false, this);
    consume();
  }

  void setInputState(antlr::LexerSharedInputState state) override {
    antlr::CharScanner::setInputState(state);
    bind();
  }

 protected:
  /// True when the next characters (folded as `LA` folds them) read `s`; consumes nothing.
  ///
  /// Takes the place of a syntactic predicate on a keyword, which fails by an exception.
  bool lookingAt(const char* s) {
    for (unsigned int i = 1; *s != '\0'; ++i, ++s)
      if (LA(i) != (*s & 0xFF)) return false;
    return true;
  }

 private:
  void bind() { input_ = dynamic_cast<MemoryInputBuffer*>(&inputState->getInput()); }

  MemoryInputBuffer* input_;
};

}  // namespace zelbib

#endif
