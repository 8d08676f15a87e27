// Reading a field text into words and letters without the value grammar.
#include "zelbibtex/directtext.h"

#include <cstddef>

#include "zelbibtex/textaccess.h"
#include "zelbibtex/textcursor.h"

namespace zelbib {
namespace detail {

namespace {

// Deeper groups are left to the grammar, which knows its own limit.
constexpr std::size_t kMaxDepth = 64;

// Builds the words and letters the value grammar builds, from the same character classes.
class DirectReader : TextCursor {
 public:
  explicit DirectReader(const std::string& s)
      : TextCursor(reinterpret_cast<const unsigned char*>(s.data()),
                   reinterpret_cast<const unsigned char*>(s.data()) + s.size()) {}

  bool read(Text& out) {
    out.clear();
    if (p_ == end_) return true;
    return text(out) && p_ == end_;
  }

 private:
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

  std::size_t depth_ = 0;
};

}  // namespace

bool readTextDirectly(const std::string& text, Text& out) { return DirectReader(text).read(out); }

}  // namespace detail
}  // namespace zelbib
