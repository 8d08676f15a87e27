// The fits between nodes are looked for only among spellings of one family, so that the pairs
// compared grow with the size of the largest family, not with the square of all authors.
#include "bibnet/identityreport.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "bibnet/namematch.h"
#include "bibnet/vocabulary.h"
#include "norvane/graph/graph.h"

namespace bibnet {

using namespace nrv;

namespace {

// Flags name at most this many other nodes, then say how many more.
constexpr std::size_t kNamedInFlag = 5;

// A property of another type gives null, which the report treats as having no values.
template <class P>
const P* propertyOf(const Graph& g, const char* name) {
  return dynamic_cast<const P*>(g.getProperty(name));
}

std::string folded(std::string s) {
  foldAccentedVowels(s);
  return s;
}

// Changes ASCII letters only, so the bytes of UTF-8 sequences stay whole. After folding, "Müller"
// sorts as "muller", while an accented capital keeps its bytes.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::size_t k = 0;
  while (k < s.size()) {
    const std::size_t b = s.find_first_not_of(' ', k);
    if (b == std::string::npos) break;
    // For the last word find() returns npos, the largest value, and the minimum turns it into the
    // end of the text.
    const std::size_t e = std::min(s.find(' ', b), s.size());
    out.push_back(s.substr(b, e - b));
    k = e;
  }
  return out;
}

// One spelling of a node, taken apart again: "Donald E. Knuth (170)" with family "Knuth".
struct Spelling {
  // Keeps the entry with its count, since the report prints it unchanged.
  std::string written;
  std::vector<std::string> given;  // folded
  std::string family;              // folded
};

// Works from the end of the entry inwards: the count goes first, then a suffix after a comma, then
// the family. "John Smith, Jr. (12)" with family "Smith" leaves the given name "John". Accents are
// folded before the family is compared, so an accented vowel and its plain form match.
Spelling parseSpelling(const std::string& entry, const std::string& nodeFamily) {
  Spelling s;
  s.written = entry;
  std::string name = entry;
  const std::size_t open = name.rfind(" (");
  if (open != std::string::npos && !name.empty() && name.back() == ')') name.erase(open);
  const std::size_t jr = name.find(", ");
  if (jr != std::string::npos) name.erase(jr);
  const std::string fname = folded(name), ffamily = folded(nodeFamily);
  // The family must be the whole name or follow a blank, so "Ann Vandenberg" is not split at a
  // node family "berg". Comparing the tail as a whole also keeps families of several words, such
  // as "van Beethoven", together.
  if (!ffamily.empty() && fname.size() >= ffamily.size() &&
      fname.compare(fname.size() - ffamily.size(), ffamily.size(), ffamily) == 0 &&
      (fname.size() == ffamily.size() || fname[fname.size() - ffamily.size() - 1] == ' ')) {
    s.given = words(fname.substr(0, fname.size() - ffamily.size()));
    s.family = ffamily;
  } else {
    // A spelling of another family, joined by a thesaurus: its last word is the family.
    s.given = words(fname);
    // A single word becomes the family with no given names; a blank entry leaves both empty.
    if (!s.given.empty()) {
      s.family = s.given.back();
      s.given.pop_back();
    }
  }
  return s;
}

std::string cell(std::string s) {
  // A tab or line break inside a value would split the row, so each becomes a blank.
  std::replace_if(
      s.begin(), s.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return s;
}

// The report's properties of the graph; any may be missing.
struct ReportProperties {
  explicit ReportProperties(const Graph& graph)
      : key(propertyOf<StringProperty>(graph, kKey)),
        identity(propertyOf<StringProperty>(graph, kIdentityKey)),
        label(propertyOf<StringProperty>(graph, "viewLabel")),
        family(propertyOf<StringProperty>(graph, kFamilyName)),
        spellings(propertyOf<StringVectorProperty>(graph, kSpellings)),
        publicationNodes(key != nullptr && key->numberOfNonDefaultValuatedNodes() > 0) {}

  static std::string text(const StringProperty* p, node n) {
    return p == nullptr ? std::string() : p->getNodeValue(n);
  }

  const StringProperty* key;
  const StringProperty* identity;
  const StringProperty* label;
  const StringProperty* family;
  const StringVectorProperty* spellings;
  const bool publicationNodes;
};

// The author nodes in graph order, and each node's index among them (UINT_MAX: a publication).
struct AuthorIndex {
  std::vector<node> authors;
  std::vector<unsigned> authorOf;
};

AuthorIndex authorNodes(const Graph& graph, const ReportProperties& p) {
  AuthorIndex index;
  index.authorOf.assign(graph.nodeIdBound(), UINT_MAX);
  for (node n : graph.nodes()) {
    if (p.publicationNodes && !p.key->getNodeValue(n).empty()) continue;
    index.authorOf[n.id] = static_cast<unsigned>(index.authors.size());
    index.authors.push_back(n);
  }
  return index;
}

// Papers: the publications linked. Co-author edges hide single-author papers, so there the
// authorships of the spellings stand in (an author named twice in one entry counts twice).
std::vector<std::size_t> paperCounts(const Graph& graph, const ReportProperties& p,
                                     const AuthorIndex& index) {
  const std::size_t count = index.authors.size();
  const std::vector<unsigned>& authorOf = index.authorOf;
  std::vector<std::size_t> papers(count, 0);
  if (p.publicationNodes) {
    std::vector<std::vector<unsigned>> papersOf(count);
    for (edge e : graph.edges()) {
      const node s = graph.source(e), t = graph.target(e);
      if (authorOf[s.id] != UINT_MAX && authorOf[t.id] == UINT_MAX)
        papersOf[authorOf[s.id]].push_back(t.id);
      if (authorOf[t.id] != UINT_MAX && authorOf[s.id] == UINT_MAX)
        papersOf[authorOf[t.id]].push_back(s.id);
    }
    for (std::size_t a = 0; a < count; ++a) {
      auto& pp = papersOf[a];
      std::sort(pp.begin(), pp.end());
      papers[a] = static_cast<std::size_t>(std::unique(pp.begin(), pp.end()) - pp.begin());
    }
  } else if (p.spellings != nullptr) {
    for (std::size_t a = 0; a < count; ++a)
      for (const std::string& s : p.spellings->getNodeValue(index.authors[a])) {
        const std::size_t open = s.rfind(" (");
        if (open != std::string::npos) papers[a] += std::strtoul(s.c_str() + open + 2, nullptr, 10);
      }
  }
  return papers;
}

std::vector<std::vector<Spelling>> spellingsOf(const ReportProperties& p,
                                               const std::vector<node>& authors) {
  std::vector<std::vector<Spelling>> spelt(authors.size());
  if (p.spellings == nullptr) return spelt;
  for (std::size_t a = 0; a < authors.size(); ++a)
    for (const std::string& s : p.spellings->getNodeValue(authors[a]))
      spelt[a].push_back(parseSpelling(s, ReportProperties::text(p.family, authors[a])));
  return spelt;
}

// For each author, the others that may be the same person: those of the same label, and those
// with a spelling of the same family whose given names fit one of its own.
std::vector<std::set<std::size_t>> possiblySamePeople(
    const ReportProperties& p, const std::vector<node>& authors,
    const std::vector<std::vector<Spelling>>& spelt) {
  const std::size_t count = authors.size();
  std::vector<std::set<std::size_t>> onePerson(count);
  std::map<std::string, std::vector<std::size_t>> byLabel;
  std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> byFamily;
  for (std::size_t a = 0; a < count; ++a) {
    for (std::size_t s = 0; s < spelt[a].size(); ++s)
      byFamily[spelt[a][s].family].emplace_back(a, s);
    byLabel[ReportProperties::text(p.label, authors[a])].push_back(a);
  }
  for (const auto& [l, nodes] : byLabel)
    for (std::size_t x : nodes)
      for (std::size_t y : nodes)
        if (x != y) onePerson[x].insert(y);
  // Two written-out first given names fit only when equal, an initial only names of its
  // letter, so only those are compared; spellings without a first name fit all of the family.
  using Members = std::vector<std::pair<std::size_t, std::size_t>>;
  auto compare = [&](const std::pair<std::size_t, std::size_t>& x,
                     const std::pair<std::size_t, std::size_t>& y) {
    const auto [a, s] = x;
    const auto [b, t] = y;
    if (a == b || onePerson[a].count(b)) return;
    if (givenNamesFit(spelt[a][s].given, spelt[b][t].given)) {
      onePerson[a].insert(b);
      onePerson[b].insert(a);
    }
  };
  auto within = [&](const Members& m) {
    for (std::size_t i = 0; i < m.size(); ++i)
      for (std::size_t j = i + 1; j < m.size(); ++j) compare(m[i], m[j]);
  };
  for (const auto& [f, members] : byFamily) {
    std::map<std::string, Members> writtenOut, initials, writtenByLetter;
    Members nameless;
    for (const auto& m : members) {
      const auto& given = spelt[m.first][m.second].given;
      if (given.empty()) {
        nameless.push_back(m);
      } else if (isWrittenOut(given.front())) {
        writtenOut[given.front()].push_back(m);
        writtenByLetter[firstCharacter(given.front())].push_back(m);
      } else {
        initials[firstCharacter(given.front())].push_back(m);
      }
    }
    for (const auto& [name, m] : writtenOut) within(m);
    for (const auto& [letter, m] : initials) {
      within(m);
      auto w = writtenByLetter.find(letter);
      if (w != writtenByLetter.end())
        for (const auto& x : m)
          for (const auto& y : w->second) compare(x, y);
    }
    for (std::size_t i = 0; i < nameless.size(); ++i)
      for (const auto& y : members)
        if (y != nameless[i]) compare(nameless[i], y);
  }
  return onePerson;
}

// The rows' order: by family name, label and identity key, accents and case aside.
std::vector<std::size_t> rowOrder(const ReportProperties& p, const std::vector<node>& authors,
                                  const std::vector<std::string>& keys) {
  const std::size_t count = authors.size();
  std::vector<std::size_t> order(count);
  for (std::size_t a = 0; a < count; ++a) order[a] = a;
  std::vector<std::string> sortFamily(count), sortLabel(count);
  for (std::size_t a = 0; a < count; ++a) {
    sortFamily[a] = lowerAscii(folded(ReportProperties::text(p.family, authors[a])));
    sortLabel[a] = lowerAscii(folded(ReportProperties::text(p.label, authors[a])));
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (sortFamily[a] != sortFamily[b]) return sortFamily[a] < sortFamily[b];
    if (sortLabel[a] != sortLabel[b]) return sortLabel[a] < sortLabel[b];
    return keys[a] < keys[b];
  });
  return order;
}

// Written-out first given names of a node that are not one name, or "".
std::string severalPeopleFlag(const std::vector<Spelling>& spelt) {
  std::vector<std::string> names, seen;
  for (const Spelling& s : spelt) {
    if (s.given.empty() || !isWrittenOut(s.given.front())) continue;
    const std::string lower = lowerAscii(s.given.front());
    if (std::find(seen.begin(), seen.end(), lower) != seen.end()) continue;
    seen.push_back(lower);
    names.push_back(s.given.front());
  }
  if (names.size() <= 1) return "";
  std::string flag = "may be several people (";
  for (std::size_t k = 0; k < names.size() && k < kNamedInFlag; ++k)
    flag += (k ? ", " : "") + names[k];
  if (names.size() > kNamedInFlag)
    flag += " and " + std::to_string(names.size() - kNamedInFlag) + " more";
  return flag + ")";
}

// The nodes that may be the same person, those with most papers first, or "".
std::string onePersonFlag(const std::set<std::size_t>& samePerson,
                          const std::vector<std::size_t>& papers,
                          const std::vector<std::string>& keys) {
  if (samePerson.empty()) return "";
  std::vector<std::size_t> others(samePerson.begin(), samePerson.end());
  std::sort(others.begin(), others.end(),
            [&](std::size_t x, std::size_t y) { return papers[x] > papers[y]; });
  std::string flag = "may be one person with ";
  for (std::size_t k = 0; k < others.size() && k < kNamedInFlag; ++k)
    flag += (k ? ", " : "") + keys[others[k]];
  if (others.size() > kNamedInFlag)
    flag += " and " + std::to_string(others.size() - kNamedInFlag) + " more";
  return flag;
}

}  // namespace

void writeIdentityReport(const Graph& graph, std::ostream& out) {
  const ReportProperties p(graph);
  const AuthorIndex index = authorNodes(graph, p);
  const std::vector<node>& authors = index.authors;
  const std::vector<std::size_t> papers = paperCounts(graph, p, index);
  const std::vector<std::vector<Spelling>> spelt = spellingsOf(p, authors);
  const std::vector<std::set<std::size_t>> onePerson = possiblySamePeople(p, authors, spelt);
  std::vector<std::string> keys(authors.size());
  for (std::size_t a = 0; a < authors.size(); ++a)
    keys[a] = ReportProperties::text(p.identity, authors[a]);

  out << "key\tlabel\tpapers\tspellings\tcheck\n";
  for (std::size_t a : rowOrder(p, authors, keys)) {
    std::string written;
    for (const Spelling& s : spelt[a]) written += (written.empty() ? "" : "; ") + s.written;
    std::string check = severalPeopleFlag(spelt[a]);
    const std::string samePerson = onePersonFlag(onePerson[a], papers, keys);
    if (!samePerson.empty()) check += (check.empty() ? "" : "; ") + samePerson;
    out << cell(keys[a]) << '\t' << cell(ReportProperties::text(p.label, authors[a])) << '\t'
        << papers[a] << '\t' << cell(written) << '\t' << cell(check) << '\n';
  }
}

}  // namespace bibnet
