// Tables of authors, publications, authorships and co-author links, joined by hashed ids.
#include "bibnet/tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "bibnet/coauthorship.h"
#include "bibnet/vocabulary.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/valuetext.h"

namespace bibnet {

using namespace nrv;

namespace {

// The property under `name`, or null when it is of another type than `P`, so callers check those
// they can do without.
template <class P>
const P* propertyOf(const Graph& g, const char* name) {
  return dynamic_cast<const P*>(g.getProperty(name));
}

// RFC 4180: quoted when it holds a comma, a quote or a line break; quotes doubled.
std::string csv(const std::string& text) {
  // Text without special characters goes out unchanged. Otherwise the field a "b" becomes "a
  // ""b""", which readRecord() turns back into the original.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Written beside its final name and renamed into place.
class TableFile {
 public:
  // For links.csv the rows go to .links.csv.tmp in the same folder, emptied first if one was left
  // behind. Binary mode keeps line ends the same on every platform.
  TableFile(const std::filesystem::path& dir, const char* name, const char* header)
      : path_(dir / name), temporary_(dir / (std::string(".") + name + ".tmp")) {
    out_.open(temporary_, std::ios::binary | std::ios::trunc);
    if (!out_) throw std::runtime_error(path_.string() + ": cannot be written");
    out_ << header << '\n';
  }
  // Without a successful finish(), as when an exception unwinds the stack, the temporary file is
  // removed and the table under the final name stays as it was. The error code overload keeps the
  // destructor from throwing.
  ~TableFile() {
    if (!done_) {
      out_.close();
      std::error_code ignored;
      std::filesystem::remove(temporary_, ignored);
    }
  }
  std::ostream& out() { return out_; }
  void finish() {
    // Closing flushes what is still buffered, so a full disk may show only here; the stream is
    // tested after it and before the rename.
    out_.close();
    if (!out_) throw std::runtime_error(path_.string() + ": cannot be written");
    std::error_code ec;
    std::filesystem::rename(temporary_, path_, ec);
    if (ec) throw std::runtime_error(path_.string() + ": " + ec.message());
    done_ = true;
  }

 private:
  std::filesystem::path path_, temporary_;
  std::ofstream out_;
  bool done_ = false;
};

// The fields of one record; a quoted field may hold line breaks, so it may read more lines.
bool readRecord(std::istream& in, std::vector<std::string>& fields, size_t& line,
                const std::string& path) {
  fields.clear();
  std::string text;
  if (!std::getline(in, text)) return false;
  ++line;
  std::string field;
  bool quoted = false;
  // Walks the text one character at a time, with `quoted` telling whether commas and line ends are
  // plain content. The text a,"b,c" gives the two fields a and b,c.
  for (size_t k = 0;; ++k) {
    if (k == text.size()) {
      if (!quoted) break;
      std::string more;
      if (!std::getline(in, more))
        throw std::runtime_error(path + ":" + std::to_string(line) + ":" + std::to_string(k + 1) +
                                 ": a quoted field is not closed");
      ++line;
      // The next line is joined on and the walk goes on in it. `k` now stands on the added line
      // feed, which the loop's increment skips, hence the line feed put into `field` by hand.
      text += "\n" + more;
      field += '\n';
      continue;
    }
    const char c = text[k];
    if (quoted) {
      // Must come before the test for a closing quote: two quotes in a row inside a quoted field
      // are one quote of content.
      if (c == '"' && k + 1 < text.size() && text[k + 1] == '"') {
        field += '"';
        ++k;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty()) {
      // A quote opens a quoted field only at its start; further on it is kept as an ordinary
      // character.
      quoted = true;
    } else if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else if (c != '\r' || k + 1 != text.size()) {
      field += c;
    }
  }
  // No comma follows the last field, so it is added here. A blank line thus yields one empty
  // field, not an empty record.
  fields.push_back(field);
  return true;
}

// The columns of a header, by name; missing ones are npos.
struct Columns {
  // `index` follows the order of `names`, not of the header, so callers address it by their own
  // list. Of two columns with the same name the first counts.
  Columns(const std::vector<std::string>& header, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const auto it = std::find(header.begin(), header.end(), name);
      index.push_back(it == header.end() ? std::string::npos
                                         : static_cast<size_t>(it - header.begin()));
    }
  }
  std::vector<size_t> index;
};

// Reads one number or throws an error naming file, line and field. A column missing from the
// header is npos, which lies past the end of any record and so fails the same way as a row that is
// too short.
template <class T>
T field(const std::vector<std::string>& fields, size_t column, const std::string& where,
        const char* name) {
  T value{};
  if (column >= fields.size() || !fromText(fields[column], value))
    throw std::runtime_error(where + ":" + std::to_string(column + 1) + ": \"" + name +
                             "\" is not " +
                             (std::is_same<T, double>::value ? "a number" : "an integer"));
  return value;
}

int64_t idField(const std::vector<std::string>& fields, size_t column, const std::string& where,
                const char* name) {
  if (column < fields.size()) {
    const std::string& text = fields[column];
    int64_t value = 0;
    // The whole field has to be the number: 12x, a leading blank or plus sign, and values beyond
    // 64 bits are refused rather than cut short.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return value;
  }
  throw std::runtime_error(where + ":" + std::to_string(column + 1) + ": \"" + name +
                           "\" is not a 64-bit id");
}

// The bibliography's nodes: their ids in the tables and, for each publication, its authors in
// the order of its edges, which is the order of its list; for each author, its papers.
struct Bibliography {
  const StringProperty* key = nullptr;
  const StringProperty* type = nullptr;
  const IntegerProperty* year = nullptr;
  const StringProperty* name = nullptr;
  // This and the vectors below are indexed by node id.
  std::vector<int64_t> id;
  std::vector<bool> isPublication;
  std::vector<std::vector<node>> authorsOf;
  std::vector<unsigned> papers;
};

// Refuses a graph that is not a bibliography's "Authors & Publications" graph.
Bibliography bibliographyOf(const Graph& source) {
  Bibliography b;
  b.key = propertyOf<StringProperty>(source, kKey);
  b.type = propertyOf<StringProperty>(source, kType);
  b.year = propertyOf<IntegerProperty>(source, kYear);
  b.name = propertyOf<StringProperty>(source, kName);
  // Type and year may be missing, as the writers put an empty text or 0 for them. A graph in which
  // no node has a key holds no publications and is refused.
  if (b.key == nullptr || b.name == nullptr || b.key->numberOfNonDefaultValuatedNodes() == 0)
    throw std::invalid_argument(
        "tables are made from the \"Authors & Publications\" graph of a bibliography");
  // Sized by the bound of the ids, not the number of nodes, as ids may have gaps.
  b.id.assign(source.nodeIdBound(), 0);
  b.isPublication.assign(source.nodeIdBound(), false);
  for (node n : source.nodes()) {
    const std::string& k = b.key->getNodeValue(n);
    // A key is what makes a node a publication; a node without one is taken as an author and gets
    // its id from its name.
    b.isPublication[n.id] = !k.empty();
    b.id[n.id] = tableId(k.empty() ? b.name->getNodeValue(n) : k);
  }
  b.authorsOf.assign(source.nodeIdBound(), {});
  b.papers.assign(source.nodeIdBound(), 0);
  for (edge e : source.edges()) {
    node s = source.source(e), t = source.target(e);
    // Edges may run either way. After the swap `s` should be the publication and `t` the author;
    // an edge between two nodes of the same kind fails the next test and is passed over.
    if (b.isPublication[t.id]) std::swap(s, t);
    if (!b.isPublication[s.id] || b.isPublication[t.id]) continue;
    b.authorsOf[s.id].push_back(t);
    ++b.papers[t.id];
  }
  return b;
}

// One pass over the nodes fills three tables: an author gives one row, a publication gives its own
// row and one authorship for each author in its list.
void writeBibliographyTables(const Graph& source, const Bibliography& b, TableFile& authors,
                             TableFile& publications, TableFile& authorships) {
  for (node n : source.nodes()) {
    if (!b.isPublication[n.id]) {
      authors.out() << b.id[n.id] << ',' << csv(b.name->getNodeValue(n)) << ',' << b.papers[n.id]
                    << '\n';
      continue;
    }
    const int y = b.year ? countedYear(b.year->getNodeValue(n)) : 0;
    const std::vector<node>& list = b.authorsOf[n.id];
    publications.out() << b.id[n.id] << ',' << csv(b.key->getNodeValue(n)) << ','
                       << csv(b.type ? b.type->getNodeValue(n) : std::string()) << ',' << y << ','
                       << list.size() << '\n';
    // The position counts from 0, so the first author of a paper has 0. The year is repeated to
    // spare readers a join with the publications.
    for (size_t p = 0; p < list.size(); ++p)
      authorships.out() << b.id[n.id] << ',' << b.id[list[p].id] << ',' << p << ',' << y << '\n';
  }
}

// The co-author network twice, whole and fractional (same nodes and edges in the same order),
// as one row per link, ordered by the ids of its two authors.
void writeLinks(const Graph& source, TableFile& links) {
  Graph whole, fractional;
  buildCoauthorship(source, whole);
  CoauthorshipOptions options;
  options.fractional = true;
  buildCoauthorship(source, fractional, options);
  const auto* wholeName = propertyOf<StringProperty>(whole, kName);
  const auto* weight = propertyOf<DoubleProperty>(whole, "weight");
  const auto* share = propertyOf<DoubleProperty>(fractional, "weight");
  const auto* first = propertyOf<IntegerProperty>(whole, kFirstYear);
  const auto* last = propertyOf<IntegerProperty>(whole, kLastYear);
  std::vector<std::tuple<int64_t, int64_t, edge>> rows;
  rows.reserve(whole.numberOfEdges());
  for (edge e : whole.edges()) {
    // Hashed from the name as bibliographyOf() does for authors, so that equal names get equal ids
    // in the links and the authors table.
    int64_t a = tableId(wholeName->getNodeValue(whole.source(e)));
    int64_t b = tableId(wholeName->getNodeValue(whole.target(e)));
    // The smaller id goes first, so a link's row does not depend on which way its edge runs.
    if (b < a) std::swap(a, b);
    rows.emplace_back(a, b, e);
  }
  std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
    return std::tie(std::get<0>(x), std::get<1>(x)) < std::tie(std::get<0>(y), std::get<1>(y));
  });
  const std::vector<edge>& fractionalEdges = fractional.edges();
  // Maps an edge's id to its place in the list. The two networks are matched by place, because
  // they share the order of their edges; the rows were sorted above, so their own order no longer
  // tells it.
  std::vector<size_t> position(whole.edgeIdBound(), 0);
  for (size_t k = 0; k < whole.edges().size(); ++k) position[whole.edges()[k].id] = k;
  for (const auto& [a, b, e] : rows) {
    const edge f = fractionalEdges[position[e.id]];
    links.out() << a << ',' << b << ',' << realText(weight->getEdgeValue(e)) << ','
                << realText(share->getEdgeValue(f)) << ',' << first->getEdgeValue(e) << ','
                << last->getEdgeValue(e) << '\n';
  }
}

}  // namespace

// Depends on nothing but the bytes of `text`, so tables written in separate runs can be joined by
// id.
int64_t tableId(const std::string& text) {
  // FNV-1a, 64 bits, the top bit dropped so that signed readers see a positive number.
  uint64_t h = 14695981039346656037ull;
  // Read as unsigned, since a byte above 127 taken as a negative `char` would flip the upper bits
  // of the hash as well.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // After the shift the value fits into 63 bits, so the cast cannot turn negative.
  return static_cast<int64_t>(h >> 1);
}

void writeTables(const Graph& source, const std::string& dir) {
  // Done before the folder is made, so that a refused graph leaves nothing on disk.
  const Bibliography bibliography = bibliographyOf(source);
  const std::filesystem::path folder(dir);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::runtime_error(dir + ": " + ec.message());
  // Every table is renamed into place only once all four are complete.
  TableFile authors(folder, "authors.csv", "id,name,papers");
  TableFile publications(folder, "publications.csv", "id,key,type,year,authors");
  TableFile authorships(folder, "authorships.csv", "src,dst,position,year");
  writeBibliographyTables(source, bibliography, authors, publications, authorships);
  TableFile links(folder, "links.csv", "src,dst,weight,fractional,first_year,last_year");
  writeLinks(source, links);
  // An exception before this point leaves earlier tables in the folder untouched, as the
  // destructors delete just the temporary files.
  authors.finish();
  publications.finish();
  authorships.finish();
  links.finish();
}

// Fills `network` from a links table and, where there is one, the authors.csv beside it. Authors
// are read first, so those without links get nodes too. Errors are thrown as they are met, with
// what was read before them already in the network.
void readLinks(const std::string& path, Graph& network) {
  network.setDirected(false);
  auto* name = network.getProperty<StringProperty>(kName);
  auto* label = network.getProperty<StringProperty>("viewLabel");
  auto* papers = network.getProperty<IntegerProperty>(kPapers);
  auto* weight = network.getProperty<DoubleProperty>("weight");
  network.getProperty<IntegerProperty>("community");
  std::unordered_map<int64_t, node> nodeOf;
  // The node of an id, made on first sight. Its name and label are the id as text until a row of
  // the authors table replaces them, so links can be read without that table.
  const auto nodeFor = [&](int64_t id) {
    auto [it, added] = nodeOf.emplace(id, node());
    if (added) {
      it->second = network.addNode();
      name->setNodeValue(it->second, std::to_string(id));
      label->setNodeValue(it->second, std::to_string(id));
    }
    return it->second;
  };
  std::vector<std::string> fields;
  const std::filesystem::path authorsPath =
      std::filesystem::path(path).parent_path() / "authors.csv";
  std::ifstream authors(authorsPath, std::ios::binary);
  // The authors table is optional: when it cannot be opened it is skipped, whereas the links table
  // must open.
  if (authors) {
    const std::string where = authorsPath.string();
    size_t line = 0;
    if (!readRecord(authors, fields, line, where))
      throw std::runtime_error(where + ":1:1: no header row");
    const Columns c(fields, {"id", "name", "papers"});
    while (readRecord(authors, fields, line, where)) {
      const std::string at = where + ":" + std::to_string(line);
      const node n = nodeFor(idField(fields, c.index[0], at, "id"));
      // Also false when the header has no name column, as npos is never below the number of
      // fields; the id then stays as the name.
      if (c.index[1] < fields.size()) {
        name->setNodeValue(n, fields[c.index[1]]);
        label->setNodeValue(n, fields[c.index[1]]);
      }
      // Papers may be missing as a column, but once the header has it, a row without a valid
      // integer there is an error.
      if (c.index[2] != std::string::npos)
        papers->setNodeValue(n, field<int>(fields, c.index[2], at, "papers"));
    }
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be opened for reading");
  size_t line = 0;
  if (!readRecord(in, fields, line, path)) throw std::runtime_error(path + ":1:1: no header row");
  const Columns c(fields, {"src", "dst", "weight", "first_year", "last_year"});
  // Only the first three columns are required. Checking them here gives one clear message about
  // the header instead of an error at the first row.
  for (size_t k = 0; k < 3; ++k)
    if (c.index[k] == std::string::npos)
      throw std::runtime_error(path + ":1:1: the header has no column \"" +
                               (k == 0   ? "src"
                                : k == 1 ? "dst"
                                         : "weight") +
                               "\"");
  // Null when the column is missing, so that the year is neither asked of the network nor read
  // from the rows.
  IntegerProperty* first =
      c.index[3] == std::string::npos ? nullptr : network.getProperty<IntegerProperty>(kFirstYear);
  IntegerProperty* last =
      c.index[4] == std::string::npos ? nullptr : network.getProperty<IntegerProperty>(kLastYear);
  while (readRecord(in, fields, line, path)) {
    // For a record that spans several lines this is its last line, as `line` has moved past the
    // breaks inside quotes.
    const std::string at = path + ":" + std::to_string(line);
    const node a = nodeFor(idField(fields, c.index[0], at, "src"));
    const node b = nodeFor(idField(fields, c.index[1], at, "dst"));
    const double w = field<double>(fields, c.index[2], at, "weight");
    // Tested before the edge is added. The finite test is separate because a comparison with 0
    // alone would let NaN and infinity through.
    if (!std::isfinite(w) || w < 0)
      throw std::runtime_error(at + ":" + std::to_string(c.index[2] + 1) +
                               ": \"weight\" must be a finite number, 0 or more");
    const edge e = network.addEdge(a, b);
    weight->setEdgeValue(e, w);
    if (first) first->setEdgeValue(e, field<int>(fields, c.index[3], at, "first_year"));
    if (last) last->setEdgeValue(e, field<int>(fields, c.index[4], at, "last_year"));
  }
}

}  // namespace bibnet
