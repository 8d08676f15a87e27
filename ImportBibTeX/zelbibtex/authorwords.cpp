// The words of an author list and their case: from a parsed text, or scanned straight from the
// bytes of the list.
#include "zelbibtex/authorwords.h"

#include <cstddef>

#include "zelbibtex/base.h"
#include "zelbibtex/textcursor.h"

namespace zelbib {
namespace detail {

namespace {

Case caseOfLetter(char c) { return c >= 'a' && c <= 'z' ? Lower : Upper; }

Case caseOfSingle(const SingleLetter& single) {
  if (single.isSingle()) return caseOfLetter(single.character());
  // Von particles are ASCII words; a first byte from 0x80 up is an accented capital in UTF-8,
  // Latin-1 or code page 850 alike.
  if (static_cast<unsigned char>(single.character()) >= 0x80) return Upper;
  return Undetermined;
}

// A group opening with a command, such as {\'E} or {\ss}, is a TeX special character.
bool isSpecialCharacter(const Text& t) {
  return t.nbWords() > 0 && t[0]->nbLetters() > 0 && (*t[0])[0]->isToken();
}

// The case of a special character, read as BibTeX reads it: from a special letter's command
// ({\O}, {\ss}) or else from the first letter, at any depth, that the accents stand on
// ({\v{S}}); the name of an accent command says nothing.
Case caseOfSpecialCharacter(const Text& t) {
  for (const Word* w : t.words()) {
    for (const Letter* l : w->letters()) {
      Case c = Undetermined;
      if (const PseudoLetter* group = l->asPseudo()) {
        c = caseOfSpecialCharacter(*group->text());
      } else if (const TokenLetter* command = l->asToken()) {
        if (specialLetter(command->token()) != nullptr) c = caseOfLetter(command->token()[0]);
      } else {
        c = caseOfSingle(*l->asSingle());
      }
      if (c != Undetermined) return c;
    }
  }
  return Undetermined;
}

Case caseOf(const Word* w) {
  for (const Letter* l : w->letters()) {
    Case c = Undetermined;
    if (const PseudoLetter* group = l->asPseudo()) {
      if (isSpecialCharacter(*group->text())) c = caseOfSpecialCharacter(*group->text());
    } else if (const TokenLetter* command = l->asToken()) {
      for (char ch : command->token())
        if (isAsciiLetter(ch)) return caseOfLetter(ch);
    } else {
      c = caseOfSingle(*l->asSingle());
    }
    if (c != Undetermined) return c;
  }
  return Undetermined;
}

}  // namespace

void nameWordsOf(const Text& text, std::vector<NameWord>& out) {
  out.clear();
  for (const Word* w : text.words()) {
    bool tie = false;
    for (const Letter* l : w->letters()) tie = tie || l->isTheSingle('~');
    if (!tie) {
      out.push_back(NameWord{w->content(Raw), caseOf(w)});
      continue;
    }
    // A tie outside braces parts the words of a name as a blank does.
    Word piece;
    auto close = [&] {
      if (piece.nbLetters() == 0) return;
      out.push_back(NameWord{piece.content(Raw), caseOf(&piece)});
      piece.clear();
    };
    for (const Letter* l : w->letters()) {
      if (l->isTheSingle('~'))
        close();
      else
        piece.add(l->clone());
    }
    close();
  }
}

namespace {

// Reads the words of an author list as the value grammar and the split word "," would, and
// renders and judges them as `Word::content(Raw)` and `caseOf` would, letter by letter.
class NameScanner : TextCursor {
 public:
  NameScanner(const char* begin, const char* end)
      : TextCursor(reinterpret_cast<const unsigned char*>(begin),
                   reinterpret_cast<const unsigned char*>(end)) {}

  bool read(std::vector<NameWord>& out) {
    std::size_t used = 0;
    if (p_ != end_) {
      if (!blanks() || !atLetter()) return false;
      for (;;) {
        if (!topWord(out, used)) return false;
        if (!atBlank()) break;
        if (!blanks()) return false;
        if (!atLetter()) break;
      }
    }
    out.resize(used);
    return p_ == end_;
  }

 private:
  static Case caseOfByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return Lower;
    if ((c >= 'A' && c <= 'Z') || c >= 0x80) return Upper;
    return Undetermined;
  }
  static NameWord& startWord(std::vector<NameWord>& out, std::size_t& used) {
    if (used == out.size()) out.emplace_back();
    NameWord& w = out[used++];
    w.raw.clear();
    w.wordCase = Undetermined;
    return w;
  }

  // One word of the list, cut at its commas. Single letters and commands render as written,
  // so they are copied in runs.
  bool topWord(std::vector<NameWord>& out, std::size_t& used) {
    std::size_t part = 0;
    bool open = false;
    const unsigned char* run = p_;
    auto flush = [&] {
      out[part].raw.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
    };
    while (atLetter()) {
      if (*p_ == '~') {
        // A tie outside braces parts the words of a name as a blank does.
        if (open) flush();
        ++p_;
        open = false;
        continue;
      }
      if (*p_ == ',') {
        if (open) flush();
        ++p_;
        startWord(out, used).raw = ",";
        open = false;
        continue;
      }
      if (!open) {
        startWord(out, used);
        part = used - 1;
        open = true;
        run = p_;
      }
      Case c = Undetermined;
      if (*p_ == '{') {
        flush();
        Case inner = Undetermined;
        bool special = false;
        if (!group(out[part].raw, inner, special)) return false;
        if (special) c = inner;
        run = p_;
      } else {
        Case inner = Undetermined;
        bool token = false;
        plainLetter(c, inner, token);
      }
      if (out[part].wordCase == Undetermined) out[part].wordCase = c;
    }
    if (open) flush();
    return true;
  }

  static bool isSpecialLetter(const unsigned char* begin, const unsigned char* end) {
    return specialLetter(std::string(reinterpret_cast<const char*>(begin),
                                     static_cast<std::size_t>(end - begin))) != nullptr;
  }

  // Passes over the single letter or command ahead; `c` is its case as a letter of a word,
  // `inner` its case inside a special character, and `token` tells whether it is a command.
  void plainLetter(Case& c, Case& inner, bool& token) {
    if (*p_ == '\\' && end_ - p_ >= 2 && isLetterCharacter(p_[1])) {
      token = true;
      ++p_;
      if (isNameCharacter(*p_)) {
        const unsigned char* name = p_;
        for (; p_ != end_ && isNameCharacter(*p_); ++p_)
          if (c == Undetermined && !(*p_ >= '0' && *p_ <= '9')) c = caseOfByte(*p_);
        if (isSpecialLetter(name, p_)) inner = c;
      } else {
        ++p_;
      }
    } else {
      c = inner = caseOfByte(*p_++);
    }
  }

  // Appends the raw rendering of the letter ahead to `raw`; `inner` is its case inside a special
  // character, and `token` tells whether it is a command.
  bool letter(std::string& raw, Case& inner, bool& token) {
    if (*p_ == '{') {
      bool special = false;
      return group(raw, inner, special);
    }
    const unsigned char* start = p_;
    Case c = Undetermined;
    plainLetter(c, inner, token);
    raw.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
    return true;
  }

  // A group renders its nested text, words joined by single spaces with every comma a word of
  // its own. `special` tells whether it opens with a command, and `inner` is the case of its
  // text read as a special character.
  bool group(std::string& raw, Case& inner, bool& special) {
    if (end_ - p_ >= 2 && p_[1] == '}') {
      p_ += 2;
      raw += "{}";
      return true;
    }
    if (depth_ >= kMaxBraceDepth) return false;
    ++p_;
    ++depth_;
    raw += '{';
    bool first = true;
    bool anyWord = false;
    if (!blanks() || !atLetter()) return false;
    for (;;) {
      bool open = false;
      while (atLetter()) {
        const bool comma = *p_ == ',';
        if (comma || !open) {
          if (anyWord) raw += ' ';
          anyWord = true;
          open = !comma;
        }
        Case lc = Undetermined;
        bool token = false;
        if (comma) {
          ++p_;
          raw += ',';
        } else if (!letter(raw, lc, token)) {
          return false;
        }
        if (first) special = token;
        first = false;
        if (inner == Undetermined) inner = lc;
      }
      if (!atBlank()) break;
      if (!blanks()) return false;
      if (!atLetter()) break;
    }
    if (p_ == end_ || *p_ != '}') return false;
    ++p_;
    --depth_;
    raw += '}';
    return true;
  }

  std::size_t depth_ = 0;
};

}  // namespace

bool readNameWords(const char* begin, const char* end, std::vector<NameWord>& out) {
  return NameScanner(begin, end).read(out);
}

}  // namespace detail

}  // namespace zelbib
