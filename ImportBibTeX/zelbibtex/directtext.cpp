// Reading a field text into words and letters without the value grammar.
#include "zelbibtex/directtext.h"

#include <cstddef>

#include "zelbibtex/textaccess.h"

namespace zelbib {
namespace detail {

namespace {

// Deeper groups are left to the grammar, which knows its own limit.
constexpr std::size_t kMaxDepth = 64;

// Builds the words and letters the value grammar builds, from the same character classes.
class DirectReader {
 public:
  explicit DirectReader(const std::string& s)
      : p_(reinterpret_cast<const unsigned char*>(s.data())), end_(p_ + s.size()) {}

  bool read(Text& out) {
    out.clear();
    if (p_ == end_) return true;
    return text(out) && p_ == end_;
  }

 private:
  static bool isNameCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  }
  // Characters of a single letter; '\r' belongs to blanks only when a '\n' follows.
  static bool isLetterCharacter(unsigned char c) {
    return c >= 3 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '{' && c != '}';
  }
  bool atBlank() const {
    return p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r');
  }
  bool atLetter() const { return p_ != end_ && (*p_ == '{' || isLetterCharacter(*p_)); }

  bool blanks() {
    while (atBlank()) {
      if (*p_ == '\r') {
        if (end_ - p_ < 2 || p_[1] != '\n') return false;
        ++p_;
      }
      ++p_;
    }
    return true;
  }

  // At least one word, with blanks before, between and after.
  bool text(Text& t) {
    if (!blanks() || !atLetter()) return false;
    for (;;) {
      Word& w = *t.add(nullptr);
      while (atLetter()) {
        if (!letter(w)) return false;
      }
      if (!atBlank()) return true;
      if (!blanks()) return false;
      if (!atLetter()) return true;
    }
  }

  bool letter(Word& w) {
    if (*p_ == '{') return group(w);
    if (*p_ == '\\' && end_ - p_ >= 2 && isLetterCharacter(p_[1])) {
      const unsigned char* name = ++p_;
      if (isNameCharacter(*p_)) {
        while (p_ != end_ && isNameCharacter(*p_)) ++p_;
      } else {
        ++p_;
      }
      w.add(new TokenLetter(
          std::string(reinterpret_cast<const char*>(name), static_cast<std::size_t>(p_ - name))));
      return true;
    }
    w.add(new SingleLetter(static_cast<char>(*p_++)));
    return true;
  }

  bool group(Word& w) {
    PseudoLetter* g = new PseudoLetter;
    w.add(g);
    if (end_ - p_ >= 2 && p_[1] == '}') {
      p_ += 2;
      return true;
    }
    if (depth_ >= kMaxDepth) return false;
    ++p_;
    ++depth_;
    if (!text(TextAccess::nested(*g))) return false;
    if (p_ == end_ || *p_ != '}') return false;
    ++p_;
    --depth_;
    return true;
  }

  const unsigned char* p_;
  const unsigned char* const end_;
  std::size_t depth_ = 0;
};

}  // namespace

bool readTextDirectly(const std::string& text, Text& out) { return DirectReader(text).read(out); }

}  // namespace detail
}  // namespace zelbib
