// The LL(k) parser under the reader's parsers: the runtime's, with the next token type kept.
#ifndef ZELBIBTEX_FASTPARSER_H
#define ZELBIBTEX_FASTPARSER_H

#include <antlr/LLkParser.hpp>

namespace zelbib {

/// The runtime's LL(k) parser that remembers the type of the next token until it consumes.
///
/// Generated rules ask for `LA(1)` several times per token (decision, match), and every ask
/// goes through the shared token buffer. Parsers that share one input state stay consistent:
/// a parser only hands the input to another right after it has consumed, so its memory is
/// empty by then.
class FastParser : public antlr::LLkParser {
 public:
  FastParser(antlr::TokenBuffer& tokenBuf, int k) : antlr::LLkParser(tokenBuf, k) {}
  FastParser(antlr::TokenStream& lexer, int k) : antlr::LLkParser(lexer, k) {}
  FastParser(const antlr::ParserSharedInputState& state, int k) : antlr::LLkParser(state, k) {}

  int LA(unsigned int i) final {
    if (i != 1) return antlr::LLkParser::LA(i);
    if (next_ < 0) next_ = antlr::LLkParser::LA(1);
    return next_;
  }

  void consume() final {
    next_ = -1;
    antlr::LLkParser::consume();
  }

  void rewind(unsigned int pos) override {
    next_ = -1;
    antlr::LLkParser::rewind(pos);
  }

 private:
  int next_ = -1;
};

}  // namespace zelbib

#endif
