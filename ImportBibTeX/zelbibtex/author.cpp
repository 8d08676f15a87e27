// Splitting an author list into names and each name into first, von, last and jr parts.
#include "zelbibtex/author.h"

#include <cstddef>

#include "zelbibtex/base.h"
#include "zelbibtex/value.h"

namespace zelbib {

namespace {

enum Case { Lower = 0, Upper = 1, Undetermined = 2 };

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

Case caseOf(const Word* w);

// A group opening with a command, such as {\'E} or {\ss}, is a TeX special character and
// takes the case of the letter it holds.
bool isSpecialCharacter(const Text& t) {
  return t.nbWords() > 0 && t[0]->nbLetters() > 0 && (*t[0])[0]->isToken();
}

Case caseOfText(const Text& t) {
  for (const Word* w : t.words()) {
    Case c = caseOf(w);
    if (c != Undetermined) return c;
  }
  return Undetermined;
}

Case caseOf(const Word* w) {
  for (const Letter* l : w->letters()) {
    if (const PseudoLetter* group = l->asPseudo()) {
      if (isSpecialCharacter(*group->text())) {
        Case c = caseOfText(*group->text());
        if (c != Undetermined) return c;
      }
    } else if (const TokenLetter* command = l->asToken()) {
      for (char c : command->token())
        if (isAsciiLetter(c)) return caseOfLetter(c);
    } else if (const SingleLetter* single = l->asSingle()) {
      if (single->isSingle()) return caseOfLetter(single->character());
      // Von particles are ASCII words; a first byte from 0x80 up is an accented capital in
      // UTF-8, Latin-1 or code page 850 alike.
      if (static_cast<unsigned char>(single->character()) >= 0x80) return Upper;
    }
  }
  return Undetermined;
}

// The words of one name, as indexes into the list's words, with their raw texts.
struct NameWords {
  const Text& text;
  const std::vector<std::string>& raw;

  bool isLower(std::size_t i) const { return caseOf(text[static_cast<unsigned>(i)]) == Lower; }
};

void pushRange(Author& a, void (Author::*push)(const std::string&), const NameWords& words,
               const std::vector<std::size_t>& group, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) (a.*push)(words.raw[group[i]]);
}

Author firstVonLast(const NameWords& words, const std::vector<std::size_t>& g) {
  Author a;
  const std::size_t n = g.size();
  if (n == 1) {
    a.pushLast(words.raw[g[0]]);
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
    if (is(words.raw[i], ",")) {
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
  Text text;
  text.readFrom(nameList ? nameList : "", ",");

  const std::size_t n = text.nbWords();
  std::vector<std::string> raw;
  raw.reserve(n);
  for (const Word* w : text.words()) raw.push_back(w->content(Raw));
  const NameWords words{text, raw};

  std::size_t first = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool lastPosition = i + 1 == n;
    if (!lastPosition && !is(raw[i], "and")) continue;
    const std::size_t end = lastPosition ? n : i;
    // An "and" that ends no name stays as the first word of the next one.
    if (first < end) {
      makeName(*this, words, first, end);
      first = end + 1;
    }
  }
}

}  // namespace zelbib
