// A thesaurus of author spellings, read whole before the import so that a bad row costs nothing.
#include "authorthesaurus.h"

#include <fstream>
#include <sstream>
#include <unordered_set>
#include <utility>
#include <vector>

#include "authoridentity.h"
#include "bytetext/utf8.h"
#include "zelbibtex/author.h"
#include "zelbibtex/base.h"

namespace importbibtex {

namespace {

// Reads a two-column table of author names and answers which name, if any, an author takes
// instead. Each line is checked and its right column parsed into name parts; after the last line,
// replacements that are labels themselves are followed to their end, so that every label maps
// straight to its final replacement. A lookup therefore never follows a chain. The first bad row
// throws, so a caller gets either a complete table or none.
std::string trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The column (from 1) of the first byte that does not start a valid UTF-8 character, or 0.
std::size_t badByteColumn(const std::string& line) {
  // Steps by whole characters but counts bytes: for "ab" followed by a lone E9 byte, k reaches 2
  // and the result is 3.
  for (std::size_t k = 0; k < line.size();) {
    const std::size_t len = bytetext::sequenceLength(line, k);
    if (len == 0) return k + 1;
    k += len;
  }
  return 0;
}

struct Row {
  std::size_t line;
  std::string target;  // the replacement as written
  AuthorThesaurus::Replacement replacement;
};

AuthorThesaurus::Replacement parseName(const std::string& text, const std::string& where) {
  AuthorThesaurus::Replacement r;
  if (text.empty()) {
    r.removes = true;
    return r;
  }
  zelbib::AuthorList names;
  try {
    names.readFrom(text.c_str());
  } catch (const zelbib::parsing_error& e) {
    throw ThesaurusError(where + "\"" + text + "\" is not a name: " + e.what());
  }
  // The parser takes a whole author list, so "A. Roy and B. Lind" parses without error and must be
  // turned down by its count.
  if (names.size() != 1) throw ThesaurusError(where + "\"" + text + "\" is not one name");
  // Name words get the same reading as the words of the bibliography, so a replacement written
  // with TeX accents ends up under the same key as one in plain UTF-8.
  auto readable = [](const std::vector<std::string>& raw) {
    std::vector<std::string> out;
    for (const std::string& w : raw) out.push_back(readableWord(w));
    return out;
  };
  r.first = readable(names[0].first());
  r.von = readable(names[0].von());
  r.last = readable(names[0].last());
  r.jr = readable(names[0].jr());
  return r;
}

// The rows as written, by label, and the labels in the order of their first rows.
struct Rows {
  std::unordered_map<std::string, Row> byLabel;
  std::vector<std::string> order;
};

// The label and the replacement of a row, without surrounding blanks.
std::pair<std::string, std::string> columnsOf(const std::string& line, const std::string& where) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string::npos) throw ThesaurusError(where + "no tab between the two columns");
  if (line.find('\t', tab + 1) != std::string::npos)
    throw ThesaurusError(where + "more than two columns");
  return {trimmed(line.substr(0, tab)), trimmed(line.substr(tab + 1))};
}

Rows readRows(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ThesaurusError(path + ": cannot open the author thesaurus");
  Rows rows;
  std::string line;
  std::size_t number = 0;
  bool header = true;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (const std::size_t column = badByteColumn(line))
      throw ThesaurusError(path + ":" + std::to_string(number) + ":" + std::to_string(column) +
                           ": not UTF-8 (save the thesaurus as UTF-8)");
    if (trimmed(line).empty()) continue;
    const auto [label, target] = columnsOf(line, where);
    if (header) {
      header = false;
      if (lowered(label) != "label" || lowered(target) != "replace by")
        throw ThesaurusError(where + "the header must be \"label<TAB>replace by\", not \"" + label +
                             "<TAB>" + target + "\"");
      continue;
    }
    if (label.empty()) throw ThesaurusError(where + "empty label");
    // A row that keeps a name as it is says nothing; the report's own rows are often such.
    if (label == target) continue;
    Row row{number, target, parseName(target, where)};
    auto [it, isNew] = rows.byLabel.try_emplace(label, row);
    if (!isNew && it->second.target != target)
      throw ThesaurusError(where + "\"" + label + "\" is already replaced on line " +
                           std::to_string(it->second.line));
    if (isNew) rows.order.push_back(label);
  }
  if (header) throw ThesaurusError(path + ":1: the header \"label<TAB>replace by\" is missing");
  return rows;
}

// A cycle of labels, "a -> b -> c -> ", a long one shown by its ends so that the message stays
// one readable line.
std::string cycleText(const std::vector<std::string>& walk) {
  std::string chain;
  for (std::size_t k = 0; k < walk.size(); ++k) {
    if (walk.size() > 6 && k == 3) {
      chain += "... -> ";
      k = walk.size() - 3;
      continue;
    }
    chain += walk[k] + " -> ";
  }
  return chain;
}

// Each label's final replacement: replacements that are labels themselves are followed, up to
// one resolved already; a label met twice on the way closes a cycle. Each label is walked once.
std::unordered_map<std::string, AuthorThesaurus::Replacement> resolved(const Rows& rows,
                                                                       const std::string& path) {
  std::unordered_map<std::string, AuthorThesaurus::Replacement> done;
  std::vector<std::string> walk;
  std::unordered_set<std::string> onWalk;
  for (const std::string& label : rows.order) {
    if (done.count(label) != 0) continue;
    walk.assign(1, label);
    onWalk = {label};
    const AuthorThesaurus::Replacement* last = &rows.byLabel.at(label).replacement;
    for (const Row* row = &rows.byLabel.at(label);;) {
      if (auto known = done.find(row->target); known != done.end()) {
        last = &known->second;
        break;
      }
      auto next = rows.byLabel.find(row->target);
      if (next == rows.byLabel.end()) {
        last = &row->replacement;
        break;
      }
      if (onWalk.count(next->first) != 0)
        throw ThesaurusError(path + ":" + std::to_string(rows.byLabel.at(label).line) +
                             ": the replacements go round in a cycle: " + cycleText(walk) +
                             next->first);
      walk.push_back(next->first);
      onWalk.insert(next->first);
      row = &next->second;
    }
    const AuthorThesaurus::Replacement final = *last;
    for (const std::string& w : walk) done.emplace(w, final);
  }
  return done;
}

}  // namespace

AuthorThesaurus AuthorThesaurus::read(const std::string& path) {
  AuthorThesaurus thesaurus;
  thesaurus.rows_ = resolved(readRows(path), path);
  return thesaurus;
}

const AuthorThesaurus::Replacement* AuthorThesaurus::find(const std::string& displayName,
                                                          const std::string& key) const {
  if (rows_.empty()) return nullptr;
  // An identity key without first names starts with a space, while labels were trimmed when read,
  // so the key must be trimmed too. The display name wins when both have a row.
  auto it = rows_.find(trimmed(displayName));
  if (it == rows_.end()) it = rows_.find(trimmed(key));
  return it == rows_.end() ? nullptr : &it->second;
}

}  // namespace importbibtex
