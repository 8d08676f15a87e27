// The character scanner under the reader's lexers: the runtime's, with direct input access.
#ifndef ZELBIBTEX_FASTSCANNER_H
#define ZELBIBTEX_FASTSCANNER_H

#include <antlr/CharScanner.hpp>
#include <antlr/CommonToken.hpp>
#include <antlr/MismatchedCharException.hpp>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "zelbibtex/blockinput.h"

namespace zelbib {

/// A set of bytes, end of input included, that ends a run of plain characters.
class ByteClass {
 public:
  /// Stops at the bytes of `stops`, at the end of input, at bytes 0 to 2 (outside the lexers'
  /// vocabulary) and at the tab (whose column the runtime computes).
  explicit ByteClass(const char* stops) : stop_() {
    for (int c = 0; c < 3; ++c) stop_[c] = true;
    stop_[static_cast<unsigned char>('\t')] = true;
    for (; *stops != '\0'; ++stops) stop_[static_cast<unsigned char>(*stops)] = true;
  }
  /// The bytes that are not in `members`.
  static ByteClass allBut(const char* members) {
    ByteClass b("");
    for (int c = 0; c < 256; ++c) b.stop_[c] = true;
    for (; *members != '\0'; ++members) b.stop_[static_cast<unsigned char>(*members)] = false;
    return b;
  }
  bool stops(unsigned char c) const { return stop_[c]; }

 private:
  bool stop_[256];
};

/// The tokens of the reader's lexers: the runtime's common token, whose text can be taken.
class ReaderToken final : public antlr::CommonToken {
 public:
  static antlr::RefToken factory() { return antlr::RefToken(new ReaderToken); }
  std::string takeText() { return std::move(text); }
  /// Makes the text `s` from `pos` on, copied once.
  void assignText(const std::string& s, size_t pos) { text.assign(s, pos, std::string::npos); }
  /// Makes a dropped token a new one of `type` at `line` and `column`, with empty text.
  void renew(int type, int line, int column);
};

/// The text of `t`, moved out of it when it is a `ReaderToken` (the token's text is then
/// empty); a copy otherwise.
inline std::string takeText(const antlr::RefToken& t) {
  antlr::Token* token = t.get();
  if (typeid(*token) == typeid(ReaderToken)) return static_cast<ReaderToken*>(token)->takeText();
  return t->getText();
}

/// The runtime's character scanner with lookahead, matching and consumption done in place
/// when the input is a `BlockInputBuffer`.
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
      slowConsume();
      return;
    }
    if (inputState->guessing == 0) {
      int c = input_->peek(1);
      if (saveConsumedInput) text.push_back(static_cast<char>(c));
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

  void resetText() final {
    text.clear();
    inputState->tokenStartColumn = inputState->column;
    inputState->tokenStartLine = inputState->line;
  }

  void setInputState(antlr::LexerSharedInputState state) override {
    antlr::CharScanner::setInputState(state);
    bind();
  }

 protected:
  /// A token of `type` at the start of the current token, with empty text.
  ///
  /// The runtime makes one token object (and one reference count) per token and drops it soon
  /// after; this lexer keeps the objects it made and hands out again those that nothing else
  /// refers to any more.
  antlr::RefToken makeToken(int type) override;

  /// A token of `type` whose text is the text matched from `begin` on.
  ///
  /// A rule's action that hands this to the generated code (as `_token`) spares the copy
  /// through a temporary the generated code would make.
  antlr::RefToken tokenFrom(int type, size_t begin) {
    antlr::RefToken t = makeToken(type);
    antlr::Token* token = t.get();
    if (typeid(*token) == typeid(ReaderToken))
      static_cast<ReaderToken*>(token)->assignText(text, begin);
    else
      t->setText(text.substr(begin));
    return t;
  }

  /// Consumes the characters up to the next one in `stops`, as repeated matches of a plain
  /// character would; nothing while guessing, where the grammar's own loop goes on.
  ///
  /// Every run of a value or comment text is read here at once instead of character by
  /// character through the rule's loop.
  void consumeRun(const ByteClass& stops) {
    if (!input_ || inputState->guessing != 0) return;
    for (;;) {
      size_t length;
      const unsigned char* p = input_->run(length);
      size_t n = 0;
      while (n < length && !stops.stops(p[n])) ++n;
      if (n == 0) return;
      if (saveConsumedInput) text.append(reinterpret_cast<const char*>(p), n);
      inputState->column += static_cast<int>(n);
      input_->skip(n);
      if (n < length) return;
    }
  }

  /// Consumes the blanks, tabs, line breaks ('\n' or "\r\n") and '%' comments (to the end of
  /// the line) that follow, counting lines and columns as matching them would, without adding
  /// them to the token's text.
  ///
  /// Every token of the command lexer but a closing delimiter calls this at its end: a blank
  /// matched by WS costs a skipped token each, and the next token starts at the same line and
  /// column either way. A '\r' without its '\n' is left to fail as before.
  void skipBlanks() {
    if (!input_ || inputState->guessing != 0) {
      slowSkipBlanks();
      return;
    }
    bool comment = false;
    for (;;) {
      size_t length;
      const unsigned char* p = input_->run(length);
      size_t n = comment ? commentRun(p, length, comment) : 0;
      for (; n < length; ++n) {
        const unsigned char c = p[n];
        if (c == ' ') {
          ++inputState->column;
        } else if (c == '\n') {
          newline();
        } else if (c == '\t') {
          tab();
        } else if (c == '%') {
          ++inputState->column;
          comment = true;
          n += commentRun(p + n + 1, length - n - 1, comment);
        } else {
          break;
        }
      }
      input_->skip(n);
      if (n == length && length > 0) continue;
      if (n < length && p[n] == '\r' && input_->peek(2) == '\n') {
        input_->advance();
        input_->advance();
        newline();
        continue;
      }
      return;
    }
  }

  /// The length of the comment text at the start of [p, p + length): up to its line feed, or a
  /// byte outside the vocabulary, where `comment` becomes false.
  size_t commentRun(const unsigned char* p, size_t length, bool& comment) {
    size_t n = 0;
    for (; n < length; ++n) {
      const unsigned char c = p[n];
      if (c == '\n' || c < 3) {
        comment = false;
        break;
      }
      if (c == '\t')
        tab();
      else
        ++inputState->column;
    }
    return n;
  }

  /// The stream offset of the next character; 0 on an input other than a `BlockInputBuffer`.
  uint64_t inputOffset() const { return input_ ? input_->offset() : 0; }

  /// True when the next characters (folded as `LA` folds them) read `s`; consumes nothing.
  ///
  /// Takes the place of a syntactic predicate on a keyword, which fails by an exception.
  bool lookingAt(const char* s) {
    for (unsigned int i = 1; *s != '\0'; ++i, ++s)
      if (LA(i) != (*s & 0xFF)) return false;
    return true;
  }

 private:
  void slowConsume();
  void slowSkipBlanks();
  void bind() {
    input_ = dynamic_cast<BlockInputBuffer*>(&inputState->getInput());
    setTokenObjectFactory(&ReaderToken::factory);
  }

  BlockInputBuffer* input_;
  // Every token this lexer made, and where the search for a dropped one starts.
  std::vector<antlr::RefToken> tokens_;
  size_t nextFree_ = 0;
};

}  // namespace zelbib

#endif
