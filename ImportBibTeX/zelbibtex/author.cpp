// Splitting an author list into names and each name into first, von, last and jr parts.
#include "zelbibtex/author.h"

#include <cstddef>
#include <cstring>

#include "zelbibtex/authorwords.h"
#include "zelbibtex/base.h"
#include "zelbibtex/value.h"

namespace zelbib {

using detail::Lower;
using detail::NameWord;

namespace {

// Elements are joined with the separator between them only, and an empty range returns early,
// before its first element would be dereferenced.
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

// N counts the literal's terminating zero, so N - 1 characters are compared. The match is exact
// and case-sensitive: "And" does not separate names.
template <std::size_t N>
bool is(const std::string& s, const char (&word)[N]) {
  return s.size() == N - 1 && s.compare(0, N - 1, word) == 0;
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

// Splits a name without commas; the group must hold at least one word, since n - 1 would wrap
// around at zero. "Ludwig van Beethoven" gives vonBegin 1 and vonEnd 2, hence first "Ludwig", von
// "van", last "Beethoven".
Author firstVonLast(const NameWords& words, const std::vector<std::size_t>& g) {
  Author a;
  const std::size_t n = g.size();
  if (n == 1) {
    a.pushLast(words.raw(g[0]));
    return a;
  }
  std::size_t vonBegin = n;
  std::size_t vonEnd = n;
  // The final word is left out, so the last name always gets a word even when that word is lower
  // case. The von part runs from the first lower-case word to the last one, including capitalised
  // words in between.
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

// Expects two or three groups: "last, first" or "last, jr, first". In "De la Cruz, Ana" the
// lower-case "la" sets vonEnd to 2, so von is "De la" and last is "Cruz".
Author vonLastFirst(const NameWords& words, const std::vector<std::vector<std::size_t>>& groups) {
  Author a;
  const std::vector<std::size_t>& g0 = groups[0];
  std::size_t vonEnd = 0;
  // Writing the bound as i + 1 keeps it valid for an empty group, as a leading comma produces.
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
      // Two commas make three groups; a third comma throws before this name is added, while names
      // already in the list stay there.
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
  // For "A and and B", the first "and" closes words 0 to 1 and sets first to 2; the second finds
  // first equal to end and is skipped; the final word closes "and B".
  for (std::size_t i = 0; i < n; ++i) {
    // The final word closes the name whatever it is, so a trailing "and" belongs to that name.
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

}  // namespace zelbib
