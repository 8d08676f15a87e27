// Splitting an author list into names and each name into first, von, last and jr parts.
#include "zelbibtex/author.h"

#include <cstddef>
#include <cstring>

#include "zelbibtex/authorwords.h"
#include "zelbibtex/base.h"
#include "zelbibtex/value.h"

namespace zelbib {

using detail::Case;
using detail::Lower;
using detail::NameWord;
using detail::Undetermined;
using detail::Upper;

namespace {

template <typename It>
std::string join(It first, It last, const char* sep) {
  std::string s;
  if (first == last) return s;
  s = *first;
  for (++first; first != last; ++first) {
    s += sep;
    s += *first;
  }
  return s;
}

template <std::size_t N>
bool is(const std::string& s, const char (&word)[N]) {
  return s.size() == N - 1 && s.compare(0, N - 1, word) == 0;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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

// The words of the list, which names refer to by index.
struct NameWords {
  const std::vector<NameWord>& words;

  const std::string& raw(std::size_t i) const { return words[i].raw; }
  bool isLower(std::size_t i) const { return words[i].wordCase == Lower; }
};

void pushRange(Author& a, void (Author::*push)(const std::string&), const NameWords& words,
               const std::vector<std::size_t>& group, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) (a.*push)(words.raw(group[i]));
}

Author firstVonLast(const NameWords& words, const std::vector<std::size_t>& g) {
  Author a;
  const std::size_t n = g.size();
  if (n == 1) {
    a.pushLast(words.raw(g[0]));
    return a;
  }
  std::size_t vonBegin = n;
  std::size_t vonEnd = n;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (words.isLower(g[i])) {
      if (vonBegin == n) vonBegin = i;
      vonEnd = i + 1;
    }
  }
  if (vonBegin == n) {
    pushRange(a, &Author::pushFirst, words, g, 0, n - 1);
    pushRange(a, &Author::pushLast, words, g, n - 1, n);
    return a;
  }
  pushRange(a, &Author::pushFirst, words, g, 0, vonBegin);
  pushRange(a, &Author::pushVon, words, g, vonBegin, vonEnd);
  pushRange(a, &Author::pushLast, words, g, vonEnd, n);
  return a;
}

Author vonLastFirst(const NameWords& words, const std::vector<std::vector<std::size_t>>& groups) {
  Author a;
  const std::vector<std::size_t>& g0 = groups[0];
  std::size_t vonEnd = 0;
  for (std::size_t i = 0; i + 1 < g0.size(); ++i)
    if (words.isLower(g0[i])) vonEnd = i + 1;
  pushRange(a, &Author::pushVon, words, g0, 0, vonEnd);
  pushRange(a, &Author::pushLast, words, g0, vonEnd, g0.size());
  if (groups.size() == 3) pushRange(a, &Author::pushJr, words, groups[1], 0, groups[1].size());
  const std::vector<std::size_t>& firsts = groups.back();
  pushRange(a, &Author::pushFirst, words, firsts, 0, firsts.size());
  return a;
}

void makeName(AuthorList& list, const NameWords& words, std::size_t begin, std::size_t end) {
  std::vector<std::vector<std::size_t>> groups(1);
  groups.reserve(3);
  groups[0].reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (is(words.raw(i), ",")) {
      groups.emplace_back();
      if (groups.size() > 3) throw parsing_error("more than 2 comas in name");
    } else {
      groups.back().push_back(i);
    }
  }
  if (groups.size() == 1)
    list.push_back(firstVonLast(words, groups[0]));
  else
    list.push_back(vonLastFirst(words, groups));
}

}  // namespace

Author::Author() = default;

std::string Author::firstJoin(const char* sep) const {
  return join(first_.begin(), first_.end(), sep);
}
std::string Author::vonJoin(const char* sep) const { return join(von_.begin(), von_.end(), sep); }
std::string Author::jrJoin(const char* sep) const { return join(jr_.begin(), jr_.end(), sep); }
std::string Author::lastJoin(const char* sep) const {
  return join(last_.begin(), last_.end(), sep);
}

void AuthorList::readFrom(const char* nameList) {
  clear();
  const char* text = nameList ? nameList : "";
  // Reused per thread: the words' strings keep their buffers from one list to the next.
  thread_local std::vector<NameWord> listWords;
  if (!detail::readNameWords(text, text + std::strlen(text), listWords)) {
    // The grammar reads what the direct reader gave up on, and reports what it rejects.
    Text parsed;
    parsed.readFrom(text, ",");
    detail::nameWordsOf(parsed, listWords);
  }
  const NameWords words{listWords};

  const std::size_t n = listWords.size();
  std::size_t first = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool lastPosition = i + 1 == n;
    if (!lastPosition && !is(words.raw(i), "and")) continue;
    const std::size_t end = lastPosition ? n : i;
    // An "and" that ends no name stays as the first word of the next one.
    if (first < end) {
      makeName(*this, words, first, end);
      first = end + 1;
    }
  }
}

namespace detail {

void nameWordsOf(const Text& text, std::vector<NameWord>& out) {
  out.resize(text.nbWords());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Word* w = text[static_cast<unsigned>(i)];
    out[i].raw = w->content(Raw);
    out[i].wordCase = caseOf(w);
  }
}

namespace {

// Reads the words of an author list as the value grammar and the split word "," would, and
// renders and judges them as `Word::content(Raw)` and `caseOf` would, letter by letter.
class NameScanner {
 public:
  NameScanner(const char* begin, const char* end)
      : p_(reinterpret_cast<const unsigned char*>(begin)),
        end_(reinterpret_cast<const unsigned char*>(end)) {}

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
  static bool isNameCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  }
  static bool isLetterCharacter(unsigned char c) {
    return c >= 3 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '{' && c != '}';
  }
  static Case caseOfByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return Lower;
    if ((c >= 'A' && c <= 'Z') || c >= 0x80) return Upper;
    return Undetermined;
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

  const unsigned char* p_;
  const unsigned char* const end_;
  std::size_t depth_ = 0;
};

}  // namespace

bool readNameWords(const char* begin, const char* end, std::vector<NameWord>& out) {
  return NameScanner(begin, end).read(out);
}

}  // namespace detail

}  // namespace zelbib
