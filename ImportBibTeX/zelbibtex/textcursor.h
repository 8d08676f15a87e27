// The character classes of field text and its blanks, as the value grammar has them, for the
// scanners that read text straight from its bytes.
#ifndef ZELBIBTEX_TEXTCURSOR_H
#define ZELBIBTEX_TEXTCURSOR_H

namespace zelbib {
namespace detail {

inline bool isAsciiLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isNameCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters of a single letter; '\r' belongs to blanks only when a '\n' follows.
inline bool isLetterCharacter(unsigned char c) {
  return c >= 3 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '{' && c != '}';
}

// A position in a run of bytes, with the grammar's view of blanks and letters.
class TextCursor {
 protected:
  TextCursor(const unsigned char* begin, const unsigned char* end) : p_(begin), end_(end) {}

  bool atBlank() const {
    return p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r');
  }
  bool atLetter() const { return p_ != end_ && (*p_ == '{' || isLetterCharacter(*p_)); }

  // Skips blanks; false on a '\r' that no '\n' follows, which the grammar refuses.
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

  const unsigned char* p_;
  const unsigned char* const end_;
};

}  // namespace detail
}  // namespace zelbib

#endif  // ZELBIBTEX_TEXTCURSOR_H
