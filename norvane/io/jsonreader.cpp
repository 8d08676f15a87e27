// Reading the JSON graph format back, with the ids, bytes and properties it holds.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <istream>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>

#include "bytetext/utf8.h"

#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/io/jsontext.h"

namespace nrv {
namespace {

// A place in the document, for messages.
struct Place {
  std::uint64_t line = 1, column = 1;
};

// The document read through a window of the stream, so that memory follows what is kept of it,
// never its length. Values are read straight into the types of the properties, skipped, or
// captured as compact text when their type is not known yet.
class Reader {
 public:
  Reader(std::istream& in, std::string fileName) : in_(&in), file_(std::move(fileName)) {}
  // A whole text, such as one value captured before.
  explicit Reader(std::string text) : buf_(std::move(text)) {}

  [[noreturn]] void fail(const std::string& message, Place at) const {
    // FILE:LINE:COLUMN as errorAt() writes it; the text before is no longer there to count in.
    throw io_error(io::shownBytes(file_), at.line, at.column, io::shownBytes(message));
  }
  // `offset` lies on the current line.
  [[noreturn]] void fail(const std::string& message, std::uint64_t offset) const {
    fail(message, Place{line_, offset - lineStart_ + 1});
  }
  [[noreturn]] void fail(const std::string& message) {
    skipSpace();
    fail(message, offset());
  }

  std::uint64_t offset() const { return base_ + i_; }
  // Where the next value starts.
  Place place() {
    skipSpace();
    return Place{line_, offset() - lineStart_ + 1};
  }

  void skipSpace() {
    for (;;) {
      int c = cur();
      if (c == '\n') {
        ++line_;
        lineStart_ = offset() + 1;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++i_;
    }
  }
  bool peek(char c) {
    skipSpace();
    return cur() == static_cast<unsigned char>(c);
  }
  bool eat(char c) {
    if (!peek(c)) return false;
    ++i_;
    return true;
  }
  void expect(char c) {
    if (!eat(c)) fail(std::string("expected '") + c + "'");
  }
  bool ended() {
    skipSpace();
    return cur() < 0;
  }
  void expectEnd() {
    skipSpace();
    if (cur() >= 0) fail("unexpected text after the document");
  }

  // Calls `member(key)` for each member of an object; `member` must consume the value.
  template <class F>
  void object(F member) {
    expect('{');
    if (eat('}')) return;
    do {
      std::string key = string();
      expect(':');
      member(key);
    } while (eat(','));
    expect('}');
  }
  template <class F>
  void array(F item) {
    expect('[');
    if (eat(']')) return;
    do item();
    while (eat(','));
    expect(']');
  }

  std::string string() {
    std::string out;
    scanString(&out, nullptr);
    return out;
  }

  // Checks one value and drops it; `captured`, when given, receives it without blanks.
  void skip(std::string* captured = nullptr, int depth = 0) {
    if (depth > 64) fail("document nested too deeply");
    skipSpace();
    int c = cur();
    if (c < 0) fail("unexpected end of the document");
    auto put = [&](char x) {
      if (captured) *captured += x;
    };
    if (c == '"') {
      scanString(nullptr, captured);
    } else if (c == '[') {
      put('[');
      bool first = true;
      array([&] {
        if (!first) put(',');
        first = false;
        skip(captured, depth + 1);
      });
      put(']');
    } else if (c == '{') {
      put('{');
      expect('{');
      if (!eat('}')) {
        do {
          skipSpace();
          scanString(nullptr, captured);
          expect(':');
          put(':');
          skip(captured, depth + 1);
        } while (eat(',') && (put(','), true));
        expect('}');
      }
      put('}');
    } else if (word("true") || word("false") || word("null")) {
      if (captured) *captured += c == 't' ? "true" : c == 'f' ? "false" : "null";
    } else {
      scanNumber(captured);
    }
  }
  std::string capture() {
    std::string out;
    skip(&out);
    return out;
  }

  // The value next, when it is one of `T`; false, with the reader left inside it, when it is
  // of another kind.
  bool read(std::string& out) {
    if (!peek('"')) return false;
    out = string();
    return true;
  }
  bool read(int& out) {
    Number n;
    if (!number(n) || !n.integral || n.integer < std::numeric_limits<int>::min() ||
        n.integer > std::numeric_limits<int>::max())
      return false;
    out = static_cast<int>(n.integer);
    return true;
  }
  bool read(double& out) {
    Number n;
    if (!number(n) || !std::isfinite(n.real)) return false;
    out = n.real;
    return true;
  }
  bool read(bool& out) {
    skipSpace();
    if (word("true"))
      out = true;
    else if (word("false"))
      out = false;
    else
      return false;
    return true;
  }
  bool read(Color& out) {
    int c[4];
    if (!items(c, 4)) return false;
    for (int x : c)
      if (x < 0 || x > 255) return false;
    out = Color(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                static_cast<unsigned char>(c[2]), static_cast<unsigned char>(c[3]));
    return true;
  }
  bool read(Coord& out) {
    double c[3];
    if (!items(c, 3)) return false;
    for (double x : c)
      if (!io::fitsFloat(x)) return false;
    out = Coord(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
    return true;
  }
  template <class T>
  bool read(std::vector<T>& out) {
    if (!eat('[')) return false;
    std::vector<T> items;
    if (!eat(']')) {
      do {
        T item;
        if (!read(item)) return false;
        items.push_back(std::move(item));
      } while (eat(','));
      expect(']');
    }
    out = std::move(items);
    return true;
  }

  // A non-negative integer id.
  unsigned id() {
    Place at = place();
    std::string text;
    scanNumber(&text);
    Number n;
    parse(text, n);
    if (!n.integral || n.integer < 0 || n.integer >= std::numeric_limits<unsigned>::max())
      fail("expected an id (an integer from 0)", at);
    return static_cast<unsigned>(n.integer);
  }

 private:
  struct Number {
    double real = 0;
    bool integral = false;
    long long integer = 0;
  };

  // The byte `k` places ahead, -1 past the end.
  int at(size_t k) {
    if (i_ + k >= buf_.size() && !more(k + 1)) return -1;
    return static_cast<unsigned char>(buf_[i_ + k]);
  }
  int cur() { return i_ < buf_.size() ? static_cast<unsigned char>(buf_[i_]) : at(0); }

  // Makes `n` bytes from the current one available when the stream has them.
  bool more(size_t n) {
    if (in_ == nullptr) return buf_.size() - i_ >= n;
    if (i_ > 0) {
      base_ += i_;
      buf_.erase(0, i_);
      i_ = 0;
    }
    while (buf_.size() < n && !atEnd_) {
      const size_t had = buf_.size();
      buf_.resize(had + kChunk);
      in_->read(&buf_[had], static_cast<std::streamsize>(kChunk));
      buf_.resize(had + static_cast<size_t>(in_->gcount()));
      if (in_->bad()) throw io_error(io::shownBytes(file_), 0, 0, "cannot be read");
      if (buf_.size() == had) atEnd_ = true;
    }
    return buf_.size() >= n;
  }

  bool word(const char* w) {
    size_t n = std::char_traits<char>::length(w);
    for (size_t k = 0; k < n; ++k)
      if (at(k) != static_cast<unsigned char>(w[k])) return false;
    i_ += n;
    return true;
  }

  // A string at the current byte, into `decoded` (its bytes) or `raw` (its JSON text).
  void scanString(std::string* decoded, std::string* raw) {
    skipSpace();
    if (cur() != '"') fail("expected a string");
    const std::uint64_t start = offset();
    ++i_;
    if (raw) *raw += '"';
    for (;;) {
      // Runs of plain bytes at once.
      size_t run = i_;
      while (run < buf_.size()) {
        unsigned char c = static_cast<unsigned char>(buf_[run]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++run;
      }
      if (decoded) decoded->append(buf_, i_, run - i_);
      if (raw) raw->append(buf_, i_, run - i_);
      i_ = run;
      int c = cur();
      if (c < 0) fail("unterminated string", start);
      if (c == '"') break;
      if (c < 0x20) fail("control character in a string");
      if (c != '\\') continue;  // the window moved on
      int e = at(1);
      if (e < 0) fail("unterminated string", start);
      if (raw && e != 'u') {
        raw->push_back('\\');
        raw->push_back(static_cast<char>(e));
      }
      i_ += 2;
      const char* simple = nullptr;
      switch (e) {
        case '"':
          simple = "\"";
          break;
        case '\\':
          simple = "\\";
          break;
        case '/':
          simple = "/";
          break;
        case 'b':
          simple = "\b";
          break;
        case 'f':
          simple = "\f";
          break;
        case 'n':
          simple = "\n";
          break;
        case 'r':
          simple = "\r";
          break;
        case 't':
          simple = "\t";
          break;
        case 'u': {
          std::string bytes;
          unicodeEscape(bytes, raw);
          if (decoded) *decoded += bytes;
          continue;
        }
        default:
          fail("bad escape in a string", offset() - 2);
      }
      if (decoded) *decoded += simple;
    }
    ++i_;
    if (raw) *raw += '"';
  }

  bool numberAhead() {
    skipSpace();
    int c = cur();
    return c == '-' || (c >= '0' && c <= '9');
  }
  // A number of the document, false (nothing read) when the value is of another kind.
  bool number(Number& n) {
    if (!numberAhead()) return false;
    std::string text;
    scanNumber(&text);
    parse(text, n);
    return true;
  }

  // Checks the number at the current byte and appends its text to `text`, when given.
  void scanNumber(std::string* text) {
    const std::uint64_t start = offset();
    auto digits = [&] {
      size_t count = 0;
      for (int c = cur(); c >= '0' && c <= '9'; c = cur(), ++count) {
        if (text) *text += static_cast<char>(c);
        ++i_;
      }
      return count;
    };
    auto take = [&] {
      if (text) *text += static_cast<char>(cur());
      ++i_;
    };
    if (cur() == '-') take();
    const bool leadingZero = cur() == '0';
    const size_t whole = digits();
    if (whole == 0 || (leadingZero && whole > 1)) fail("expected a value", start);
    if (cur() == '.') {
      take();
      if (digits() == 0) fail("bad number", start);
    }
    if (cur() == 'e' || cur() == 'E') {
      take();
      if (cur() == '+' || cur() == '-') take();
      if (digits() == 0) fail("bad number", start);
    }
  }

  // The value of a well-formed number text.
  static void parse(const std::string& text, Number& n) {
    const char* first = text.data();
    const char* last = first + text.size();
    const char* digits = first + (*first == '-' ? 1 : 0);
    const bool integral = text.find_first_of(".eE") == std::string::npos;
    // Locale-free. Beyond the range of double a value is infinite (refused where read) or,
    // below it, zero.
    if (std::from_chars(first, last, n.real).ec == std::errc::result_out_of_range)
      n.real = std::copysign(belowOne(first, last) ? 0.0 : HUGE_VAL, *first == '-' ? -1 : 1);
    n.integral = integral && last - digits <= 18;
    if (n.integral) std::from_chars(first, last, n.integer);
  }

  // Up to `count` numbers of an array of exactly that many.
  template <class T>
  bool items(T* out, int count) {
    if (!eat('[')) return false;
    for (int k = 0; k < count; ++k)
      if ((k > 0 && !eat(',')) || !read(out[k])) return false;
    return eat(']');
  }
  // Whether a well-formed JSON number is less than 1 in magnitude, from where its first
  // significant digit stands.
  static bool belowOne(const char* p, const char* last) {
    auto digit = [&] { return p < last && *p >= '0' && *p <= '9'; };
    if (*p == '-') ++p;
    long long order = 0;
    bool significant = false;
    for (; digit(); ++p)
      if (significant || *p != '0') {
        significant = true;
        ++order;
      }
    if (p < last && *p == '.')
      for (++p; digit(); ++p)
        if (!significant) {
          if (*p != '0')
            significant = true;
          else
            --order;
        }
    if (!significant) return true;
    if (p < last && (*p == 'e' || *p == 'E')) {
      ++p;
      bool negative = *p == '-';
      if (*p == '-' || *p == '+') ++p;
      long long exponent = 0;
      if (std::from_chars(p, last, exponent).ec == std::errc::result_out_of_range) return negative;
      // Compared, not added: an exponent near the ends of long long would overflow the sum.
      return negative ? order <= exponent : exponent <= -order;
    }
    return order <= 0;
  }

  // Four hex digits after "\u"; appended to `raw` as they are, when given.
  unsigned hex4(std::string* raw) {
    if (!more(4)) fail("bad \\u escape");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = buf_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        fail("bad \\u escape", offset() - 1);
      if (raw) *raw += c;
    }
    return v;
  }

  // The escape after "\u" as bytes into `out`, and as its text into `raw`, when given.
  void unicodeEscape(std::string& out, std::string* raw) {
    const std::uint64_t start = offset() - 2;
    if (raw) *raw += "\\u";
    unsigned cp = hex4(raw);
    if (cp >= 0xDC80 && cp <= 0xDCFF) {
      // A byte that was not valid UTF-8, as the writer escapes it.
      out += static_cast<char>(cp - 0xDC00);
      return;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (at(0) != '\\' || at(1) != 'u') fail("lone surrogate in \\u escape", start);
      i_ += 2;
      if (raw) *raw += "\\u";
      unsigned low = hex4(raw);
      if (low < 0xDC00 || low > 0xDFFF) fail("lone surrogate in \\u escape", start);
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      fail("lone surrogate in \\u escape", start);
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  static constexpr size_t kChunk = 1 << 16;
  std::istream* in_ = nullptr;
  std::string file_;
  std::string buf_;  // the window: bytes from offset base_ on
  size_t i_ = 0;     // the current byte in buf_
  std::uint64_t base_ = 0;
  bool atEnd_ = false;
  std::uint64_t line_ = 1, lineStart_ = 0;  // the current line and the offset it starts at
};

struct EdgeRecord {
  unsigned id, source, target;
  Place at;
};

class GraphReader {
 public:
  GraphReader(Reader& r, Graph& g) : r_(r), g_(g) {}

  void read() {
    bool sawNodes = false, sawEdges = false, sawProperties = false;
    r_.object([&](const std::string& key) {
      if ((key == "nodes" || key == "edges") && built_)
        r_.fail("\"" + key + "\" must come before \"properties\"");
      if (key == "nodes") {
        sawNodes = true;
        r_.array([&] {
          Place at = r_.place();
          nodeIds_.emplace_back(r_.id(), at);
        });
      } else if (key == "edges") {
        sawEdges = true;
        r_.array([&] { edgeRecords_.push_back(edgeRecord()); });
      } else if (key == "properties") {
        sawProperties = true;
        build();
        r_.array([&] { property(); });
      } else if (key == "directed") {
        Place at = r_.place();
        if (r_.ended()) r_.fail("unexpected end of the document");
        bool directed = true;
        if (!r_.read(directed)) r_.fail("\"directed\" must be true or false", at);
        g_.setDirected(directed);
      } else {
        r_.skip();  // unknown members are ignored
      }
    });
    r_.expectEnd();
    if (!sawNodes || !sawEdges || !sawProperties)
      r_.fail("a graph needs \"nodes\", \"edges\" and \"properties\"", Place{});
    build();
  }

 private:
  EdgeRecord edgeRecord() {
    EdgeRecord e{0, 0, 0, r_.place()};
    bool has[3] = {false, false, false};
    r_.object([&](const std::string& key) {
      int slot = key == "id" ? 0 : key == "source" ? 1 : key == "target" ? 2 : -1;
      if (slot < 0) {
        r_.skip();
        return;
      }
      unsigned v = r_.id();
      (slot == 0 ? e.id : slot == 1 ? e.source : e.target) = v;
      has[slot] = true;
    });
    if (!has[0] || !has[1] || !has[2])
      r_.fail("an edge needs \"id\", \"source\" and \"target\"", e.at);
    return e;
  }

  // Creates nodes and edges with the ids of the document, once.
  void build() {
    if (built_) return;
    built_ = true;
    std::sort(nodeIds_.begin(), nodeIds_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 1; k < nodeIds_.size(); ++k)
      if (nodeIds_[k].first == nodeIds_[k - 1].first)
        r_.fail("node " + std::to_string(nodeIds_[k].first) + " is listed twice",
                std::max(nodeIds_[k].second, nodeIds_[k - 1].second, earlier));
    if (!nodeIds_.empty())
      checkIdRange("node", nodeIds_.back().first, nodeIds_.size(), nodeIds_.back().second);
    for (const auto& id : nodeIds_) {
      g_.skipIds(id.first, 0);
      g_.addNode();
    }
    std::vector<std::pair<unsigned, Place>>().swap(nodeIds_);
    std::sort(edgeRecords_.begin(), edgeRecords_.end(),
              [](const EdgeRecord& a, const EdgeRecord& b) { return a.id < b.id; });
    if (!edgeRecords_.empty())
      checkIdRange("edge", edgeRecords_.back().id, edgeRecords_.size(), edgeRecords_.back().at);
    for (size_t k = 0; k < edgeRecords_.size(); ++k) {
      const EdgeRecord& e = edgeRecords_[k];
      if (k > 0 && edgeRecords_[k - 1].id == e.id)
        r_.fail("edge " + std::to_string(e.id) + " is listed twice",
                std::max(edgeRecords_[k - 1].at, e.at, earlier));
      if (!g_.isElement(node(e.source)) || !g_.isElement(node(e.target)))
        r_.fail("edge " + std::to_string(e.id) + " joins a node that is not listed", e.at);
      g_.skipIds(0, e.id);
      g_.addEdge(node(e.source), node(e.target));
    }
    std::vector<EdgeRecord>().swap(edgeRecords_);
  }

  // Of two elements listed twice, the message shows the second.
  static bool earlier(const Place& a, const Place& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  }

  // Gaps between ids cost memory, so a few elements may not claim a huge id range.
  void checkIdRange(const char* what, unsigned maxId, size_t count, Place at) {
    if (maxId / 64 > count + 1024)
      r_.fail(std::string(what) + " id " + std::to_string(maxId) + " is far beyond the " +
                  std::to_string(count) + " " + what + "s listed",
              at);
  }

  // Values are stored as they are read once name, type and defaults are known (the order the
  // writer uses); values met earlier wait as their text without blanks until the end of the
  // property.
  void property() {
    const Place at = r_.place();
    std::string name, type, nodeDefault, edgeDefault;
    bool hasName = false, hasType = false, hasNodeDefault = false, hasEdgeDefault = false;
    PropertyInterface* p = nullptr;
    std::vector<std::pair<int, std::string>> pending;
    r_.object([&](const std::string& key) {
      if (key == "name") {
        name = r_.string();
        hasName = true;
      } else if (key == "type") {
        type = r_.string();
        hasType = true;
      } else if (key == "nodeDefault") {
        nodeDefault = r_.capture();
        hasNodeDefault = true;
      } else if (key == "edgeDefault") {
        edgeDefault = r_.capture();
        hasEdgeDefault = true;
      } else if (key == "nodes" || key == "edges") {
        int side = key == "nodes" ? 0 : 1;
        if (p == nullptr && hasName && hasType && hasNodeDefault && hasEdgeDefault)
          p = create(name, type, nodeDefault, edgeDefault, at);
        if (p == nullptr) {
          pending.emplace_back(side, r_.capture());
        } else {
          r_.object([&](const std::string& id) { setValue(p, side, id, r_, at); });
        }
      } else {
        r_.skip();
      }
    });
    if (!hasName || !hasType) r_.fail("a property needs \"name\" and \"type\"", at);
    if (p == nullptr) p = create(name, type, nodeDefault, edgeDefault, at);
    for (auto& values : pending) {
      if (values.second.front() != '{')
        r_.fail("property \"" + name + "\": values must be an object", at);
      Reader text(std::move(values.second));
      text.object([&](const std::string& id) { setValue(p, values.first, id, text, at); });
    }
  }

  PropertyInterface* create(const std::string& name, const std::string& type,
                            const std::string& nodeDefault, const std::string& edgeDefault,
                            Place at) {
    if (g_.existProperty(name)) r_.fail("property \"" + name + "\" is listed twice", at);
    PropertyInterface* p = nullptr;
    bool known = withPropertyKindNamed(
        type, [&](auto* kind) { p = g_.getProperty<std::remove_pointer_t<decltype(kind)>>(name); });
    if (!known) r_.fail("property \"" + name + "\" has the unknown type \"" + type + "\"", at);
    visitPropertyKind(p, [&](auto* tp) {
      typename std::remove_pointer_t<decltype(tp)>::value_type v{};
      if (!nodeDefault.empty() && nodeDefault != "null") {
        Reader text(nodeDefault);
        if (!text.read(v)) r_.fail("property \"" + name + "\": bad \"nodeDefault\"", at);
        tp->setAllNodeValue(v);
      }
      if (!edgeDefault.empty() && edgeDefault != "null") {
        Reader text(edgeDefault);
        if (!text.read(v)) r_.fail("property \"" + name + "\": bad \"edgeDefault\"", at);
        tp->setAllEdgeValue(v);
      }
    });
    return p;
  }

  // Reads the value of element `key` from `from`, the document or a text captured from it.
  void setValue(PropertyInterface* p, int side, const std::string& key, Reader& from, Place at) {
    unsigned id = 0;
    std::from_chars_result parsed = std::from_chars(key.data(), key.data() + key.size(), id);
    bool known = !key.empty() && parsed.ec == std::errc() &&
                 parsed.ptr == key.data() + key.size() &&
                 id < std::numeric_limits<unsigned>::max() &&
                 (side == 0 ? g_.isElement(node(id)) : g_.isElement(edge(id)));
    if (!known)
      r_.fail("property \"" + p->getName() + "\": \"" + key + "\" is not " +
                  (side == 0 ? "a node" : "an edge"),
              at);
    if (from.ended()) from.fail("unexpected end of the document");
    visitPropertyKind(p, [&](auto* tp) {
      typename std::remove_pointer_t<decltype(tp)>::value_type v{};
      if (!from.read(v))
        r_.fail("property \"" + p->getName() + "\": the value of " + key + " is not of type " +
                    p->getTypename(),
                at);
      if (side == 0)
        tp->setNodeValue(node(id), v);
      else
        tp->setEdgeValue(edge(id), v);
    });
  }

  Reader& r_;
  Graph& g_;
  std::vector<std::pair<unsigned, Place>> nodeIds_;
  std::vector<EdgeRecord> edgeRecords_;
  bool built_ = false;
};

}  // namespace

namespace io {

std::string shownBytes(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    size_t n = bytetext::sequenceLength(bytes, i);
    // U+0080 to U+009F, which terminals obey as C1 controls.
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
    if (n != 0 && c >= 0x20 && c != 0x7F && !c1) {
      out.append(bytes, i, n);
      i += n;
      continue;
    }
    for (size_t end = i + std::max<size_t>(n, 1); i < end; ++i) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(bytes[i]));
      out += hex;
    }
  }
  return out;
}

template <class T>
bool readJsonValueAs(const std::string& text, T& value) {
  try {
    Reader reader(text);
    T v;
    if (!reader.read(v)) return false;
    reader.expectEnd();
    value = std::move(v);
    return true;
  } catch (const io_error&) {
    return false;
  }
}

bool readJsonValue(const std::string& text, Color& value) { return readJsonValueAs(text, value); }
bool readJsonValue(const std::string& text, Coord& value) { return readJsonValueAs(text, value); }
bool readJsonValue(const std::string& text, std::vector<int>& value) {
  return readJsonValueAs(text, value);
}
bool readJsonValue(const std::string& text, std::vector<std::string>& value) {
  return readJsonValueAs(text, value);
}

}  // namespace io

void readJson(std::istream& in, Graph& graph, const std::string& fileName) {
  Reader reader(in, fileName);
  GraphReader(reader, graph).read();
}

void readJsonFile(const std::string& path, Graph& graph) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw io_error(io::shownBytes(path), 0, 0, "cannot be opened for reading");
  readJson(in, graph, path);
}

}  // namespace nrv
