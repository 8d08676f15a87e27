// The LL(k) parser under the reader's parsers, and the token window it reads from.
#ifndef ZELBIBTEX_FASTPARSER_H
#define ZELBIBTEX_FASTPARSER_H

#include <antlr/LLkParser.hpp>
#include <antlr/TokenBuffer.hpp>
#include <cstddef>
#include <vector>

namespace zelbib {

/// A token buffer that keeps the tokens the parser still needs (lookahead, and what lies after
/// an active mark) and few others.
///
/// The runtime's buffer keeps thousands of consumed tokens before it drops them in one go;
/// here a consumed token is released within eight tokens, so that its lexer can renew it.
/// Tokens are fetched from the stream only when asked for, as the runtime does: the reader's
/// actions switch lexer modes between tokens. Only `FastParser` reads through this interface;
/// the runtime's own operations of the base class must not be used on it.
class TokenWindow : public antlr::TokenBuffer {
 public:
  explicit TokenWindow(antlr::TokenStream& input);

  /// The type of the token `i` places ahead (1 = next).
  int la(unsigned int i) {
    settle(i);
    return types_[(next_ + i - 1) & mask_];
  }
  /// The token `i` places ahead.
  const antlr::RefToken& lt(unsigned int i) {
    settle(i);
    return tokens_[(next_ + i - 1) & mask_];
  }
  /// Marks the next token as consumed; it goes at the next look ahead.
  void consume() { ++toConsume_; }
  unsigned int mark();
  void rewind(unsigned int m);

 private:
  // Applies pending consumption and reads until `i` tokens lie ahead.
  void settle(unsigned int i) {
    if (toConsume_ != 0) drop();
    while (end_ - next_ < i) fetch();
  }
  void drop() {
    // As in the runtime's buffer, consuming tokens that were never looked at consumes nothing.
    next_ = end_ - next_ < toConsume_ ? end_ : next_ + toConsume_;
    toConsume_ = 0;
  }
  void fetch();

  // A ring over the stream positions from the oldest mark (or the next token) to end_; slots
  // of older positions are reused as the ring comes round, which releases their tokens.
  std::vector<antlr::RefToken> tokens_;
  std::vector<int> types_;
  std::size_t mask_;
  std::size_t next_ = 0;       // stream position of the next token
  std::size_t end_ = 0;        // stream position after the last token read
  std::size_t markFloor_ = 0;  // position of the oldest active mark
  unsigned int toConsume_ = 0;
  unsigned int markers_ = 0;
};

/// The runtime's LL(k) parser that remembers the type of the next token until it consumes,
/// and reads a `TokenWindow` directly when its input is one.
///
/// Generated rules ask for `LA(1)` several times per token (decision, match), and every ask
/// goes through the shared token buffer. Parsers that share one input state stay consistent:
/// a parser only hands the input to another right after it has consumed, so its memory is
/// empty by then.
class FastParser : public antlr::LLkParser {
 public:
  FastParser(antlr::TokenBuffer& tokenBuf, int k) : antlr::LLkParser(tokenBuf, k) { bind(); }
  FastParser(antlr::TokenStream& lexer, int k) : antlr::LLkParser(lexer, k) { bind(); }
  FastParser(const antlr::ParserSharedInputState& state, int k) : antlr::LLkParser(state, k) {
    bind();
  }

  int LA(unsigned int i) final {
    if (i != 1) return window_ ? window_->la(i) : antlr::LLkParser::LA(i);
    if (next_ < 0) next_ = window_ ? window_->la(1) : antlr::LLkParser::LA(1);
    return next_;
  }

  antlr::RefToken LT(unsigned int i) final {
    return window_ ? window_->lt(i) : antlr::LLkParser::LT(i);
  }

  void consume() final {
    next_ = -1;
    if (window_)
      window_->consume();
    else
      antlr::LLkParser::consume();
  }

  unsigned int mark() override { return window_ ? window_->mark() : antlr::LLkParser::mark(); }

  void rewind(unsigned int pos) override {
    next_ = -1;
    if (window_)
      window_->rewind(pos);
    else
      antlr::LLkParser::rewind(pos);
  }

 private:
  void bind() { window_ = dynamic_cast<TokenWindow*>(&inputState->getInput()); }

  TokenWindow* window_;
  int next_ = -1;
};

}  // namespace zelbib

#endif
