// Reading the JSON graph format back, with the ids, bytes and properties it holds.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <system_error>
#include <type_traits>
#include <utility>

#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/io/jsontext.h"

namespace nrv {
namespace {

// A small document tree, used only for pieces (one edge, one property's values).
struct Value {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  bool integral = false;
  long long integer = 0;
  std::string text;
  std::vector<Value> items;
  std::vector<std::pair<std::string, Value>> members;
};

class Reader {
 public:
  Reader(std::string text, std::string fileName)
      : s_(std::move(text)), file_(std::move(fileName)) {}

  [[noreturn]] void fail(const std::string& message, size_t at) const {
    throw errorAt(file_, s_, at, message);
  }
  [[noreturn]] void fail(const std::string& message) {
    skipSpace();
    fail(message, i_);
  }

  void skipSpace() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }
  bool peek(char c) {
    skipSpace();
    return i_ < s_.size() && s_[i_] == c;
  }
  bool eat(char c) {
    if (!peek(c)) return false;
    ++i_;
    return true;
  }
  void expect(char c) {
    if (!eat(c)) fail(std::string("expected '") + c + "'");
  }
  void expectEnd() {
    skipSpace();
    if (i_ != s_.size()) fail("unexpected text after the document");
  }
  size_t position() const { return i_; }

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
    skipSpace();
    if (i_ >= s_.size() || s_[i_] != '"') fail("expected a string");
    size_t start = i_++;
    std::string out;
    for (;;) {
      if (i_ >= s_.size()) fail("unterminated string", start);
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') break;
      if (c < 0x20) fail("control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        ++i_;
        continue;
      }
      if (++i_ >= s_.size()) fail("unterminated string", start);
      char e = s_[i_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          unicodeEscape(out);
          break;
        default:
          fail("bad escape in a string", i_ - 2);
      }
    }
    ++i_;
    return out;
  }

  Value value(int depth = 0) {
    if (depth > 64) fail("document nested too deeply");
    skipSpace();
    if (i_ >= s_.size()) fail("unexpected end of the document");
    Value v;
    char c = s_[i_];
    if (c == '"') {
      v.kind = Value::String;
      v.text = string();
    } else if (c == '[') {
      v.kind = Value::Array;
      array([&] { v.items.push_back(value(depth + 1)); });
    } else if (c == '{') {
      v.kind = Value::Object;
      object([&](const std::string& k) { v.members.emplace_back(k, value(depth + 1)); });
    } else if (word("true")) {
      v.kind = Value::Bool;
      v.boolean = true;
    } else if (word("false")) {
      v.kind = Value::Bool;
    } else if (word("null")) {
      v.kind = Value::Null;
    } else {
      number(v);
    }
    return v;
  }

  // A non-negative integer id, read straight from the text.
  unsigned id() {
    size_t at = (skipSpace(), i_);
    Value v;
    number(v);
    if (!v.integral || v.integer < 0 || v.integer >= std::numeric_limits<unsigned>::max())
      fail("expected an id (an integer from 0)", at);
    return static_cast<unsigned>(v.integer);
  }

 private:
  bool word(const char* w) {
    size_t n = std::char_traits<char>::length(w);
    if (s_.compare(i_, n, w) != 0) return false;
    i_ += n;
    return true;
  }

  void number(Value& v) {
    size_t start = i_;
    size_t k = i_;
    if (k < s_.size() && s_[k] == '-') ++k;
    size_t digits = k;
    while (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) ++k;
    if (k == digits || (s_[digits] == '0' && k - digits > 1)) fail("expected a value", start);
    bool integral = true;
    if (k < s_.size() && s_[k] == '.') {
      integral = false;
      size_t f = ++k;
      while (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) ++k;
      if (k == f) fail("bad number", start);
    }
    if (k < s_.size() && (s_[k] == 'e' || s_[k] == 'E')) {
      integral = false;
      ++k;
      if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
      size_t f = k;
      while (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) ++k;
      if (k == f) fail("bad number", start);
    }
    const char* first = s_.data() + start;
    const char* last = s_.data() + k;
    v.kind = Value::Number;
    // Locale-free. Beyond the range of double a value is infinite (refused where read) or,
    // below it, zero.
    if (std::from_chars(first, last, v.number).ec == std::errc::result_out_of_range)
      v.number = std::copysign(belowOne(first, last) ? 0.0 : HUGE_VAL, *first == '-' ? -1 : 1);
    if (integral && k - digits <= 18) {
      v.integral = true;
      std::from_chars(first, last, v.integer);
    }
    i_ = k;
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

  unsigned hex4() {
    if (i_ + 4 > s_.size()) fail("bad \\u escape");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        fail("bad \\u escape", i_ - 1);
    }
    return v;
  }

  void unicodeEscape(std::string& out) {
    size_t at = i_ - 2;
    unsigned cp = hex4();
    if (cp >= 0xDC80 && cp <= 0xDCFF) {
      // A byte that was not valid UTF-8, as the writer escapes it.
      out += static_cast<char>(cp - 0xDC00);
      return;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (s_.compare(i_, 2, "\\u") != 0) fail("lone surrogate in \\u escape", at);
      i_ += 2;
      unsigned low = hex4();
      if (low < 0xDC00 || low > 0xDFFF) fail("lone surrogate in \\u escape", at);
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      fail("lone surrogate in \\u escape", at);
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

  std::string s_;
  std::string file_;
  size_t i_ = 0;
};

// Conversions from document values to property values; false when the value does not fit.
bool convert(const Value& v, std::string& out) {
  if (v.kind != Value::String) return false;
  out = v.text;
  return true;
}
bool convert(const Value& v, int& out) {
  if (v.kind != Value::Number || !v.integral || v.integer < std::numeric_limits<int>::min() ||
      v.integer > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(v.integer);
  return true;
}
bool convert(const Value& v, double& out) {
  if (v.kind != Value::Number || !std::isfinite(v.number)) return false;
  out = v.number;
  return true;
}
bool convert(const Value& v, bool& out) {
  if (v.kind != Value::Bool) return false;
  out = v.boolean;
  return true;
}
bool convert(const Value& v, Color& out) {
  if (v.kind != Value::Array || v.items.size() != 4) return false;
  unsigned char c[4];
  for (int k = 0; k < 4; ++k) {
    int x;
    if (!convert(v.items[k], x) || x < 0 || x > 255) return false;
    c[k] = static_cast<unsigned char>(x);
  }
  out = Color(c[0], c[1], c[2], c[3]);
  return true;
}
bool convert(const Value& v, Coord& out) {
  if (v.kind != Value::Array || v.items.size() != 3) return false;
  float c[3];
  for (int k = 0; k < 3; ++k) {
    double x;
    if (!convert(v.items[k], x) || std::fabs(x) > std::numeric_limits<float>::max()) return false;
    c[k] = static_cast<float>(x);
  }
  out = Coord(c[0], c[1], c[2]);
  return true;
}
template <class T>
bool convert(const Value& v, std::vector<T>& out) {
  if (v.kind != Value::Array) return false;
  std::vector<T> items(v.items.size());
  for (size_t k = 0; k < items.size(); ++k) {
    T item;
    if (!convert(v.items[k], item)) return false;
    items[k] = std::move(item);
  }
  out = std::move(items);
  return true;
}

struct EdgeRecord {
  unsigned id, source, target;
  size_t at;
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
          size_t at = (r_.skipSpace(), r_.position());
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
        directed();
      } else {
        r_.value();  // unknown members are ignored
      }
    });
    r_.expectEnd();
    if (!sawNodes || !sawEdges || !sawProperties)
      r_.fail("a graph needs \"nodes\", \"edges\" and \"properties\"", 0);
    build();
  }

 private:
  EdgeRecord edgeRecord() {
    size_t at = (r_.skipSpace(), r_.position());
    EdgeRecord e{0, 0, 0, at};
    bool has[3] = {false, false, false};
    r_.object([&](const std::string& key) {
      int slot = key == "id" ? 0 : key == "source" ? 1 : key == "target" ? 2 : -1;
      if (slot < 0) {
        r_.value();
        return;
      }
      unsigned v = r_.id();
      (slot == 0 ? e.id : slot == 1 ? e.source : e.target) = v;
      has[slot] = true;
    });
    if (!has[0] || !has[1] || !has[2])
      r_.fail("an edge needs \"id\", \"source\" and \"target\"", at);
    return e;
  }

  void directed() {
    size_t at = (r_.skipSpace(), r_.position());
    Value v = r_.value();
    if (v.kind != Value::Bool) r_.fail("\"directed\" must be true or false", at);
    g_.setDirected(v.boolean);
  }

  // Creates nodes and edges with the ids of the document, once.
  void build() {
    if (built_) return;
    built_ = true;
    std::sort(nodeIds_.begin(), nodeIds_.end());
    for (size_t k = 1; k < nodeIds_.size(); ++k)
      if (nodeIds_[k].first == nodeIds_[k - 1].first)
        r_.fail("node " + std::to_string(nodeIds_[k].first) + " is listed twice",
                nodeIds_[k].second);
    if (!nodeIds_.empty())
      checkIdRange("node", nodeIds_.back().first, nodeIds_.size(), nodeIds_.back().second);
    for (const auto& id : nodeIds_) {
      g_.skipIds(id.first, 0);
      g_.addNode();
    }
    std::sort(edgeRecords_.begin(), edgeRecords_.end(),
              [](const EdgeRecord& a, const EdgeRecord& b) { return a.id < b.id; });
    if (!edgeRecords_.empty())
      checkIdRange("edge", edgeRecords_.back().id, edgeRecords_.size(), edgeRecords_.back().at);
    for (size_t k = 0; k < edgeRecords_.size(); ++k) {
      const EdgeRecord& e = edgeRecords_[k];
      if (k > 0 && edgeRecords_[k - 1].id == e.id)
        r_.fail("edge " + std::to_string(e.id) + " is listed twice", e.at);
      if (!g_.isElement(node(e.source)) || !g_.isElement(node(e.target)))
        r_.fail("edge " + std::to_string(e.id) + " joins a node that is not listed", e.at);
      g_.skipIds(0, e.id);
      g_.addEdge(node(e.source), node(e.target));
    }
  }

  // Gaps between ids cost memory, so a few elements may not claim a huge id range.
  void checkIdRange(const char* what, unsigned maxId, size_t count, size_t at) {
    if (maxId / 64 > count + 1024)
      r_.fail(std::string(what) + " id " + std::to_string(maxId) + " is far beyond the " +
                  std::to_string(count) + " " + what + "s listed",
              at);
  }

  // Values are stored as they are read once name, type and defaults are known (the order the
  // writer uses), so a big property never sits in memory as a document tree; values met
  // earlier wait until the end of the property.
  void property() {
    size_t at = (r_.skipSpace(), r_.position());
    std::string name, type;
    Value nodeDefault, edgeDefault;
    bool hasName = false, hasType = false, hasNodeDefault = false, hasEdgeDefault = false;
    PropertyInterface* p = nullptr;
    std::vector<std::pair<int, Value>> pending;
    r_.object([&](const std::string& key) {
      if (key == "name") {
        name = r_.string();
        hasName = true;
      } else if (key == "type") {
        type = r_.string();
        hasType = true;
      } else if (key == "nodeDefault") {
        nodeDefault = r_.value();
        hasNodeDefault = true;
      } else if (key == "edgeDefault") {
        edgeDefault = r_.value();
        hasEdgeDefault = true;
      } else if (key == "nodes" || key == "edges") {
        int side = key == "nodes" ? 0 : 1;
        if (p == nullptr && hasName && hasType && hasNodeDefault && hasEdgeDefault)
          p = create(name, type, nodeDefault, edgeDefault, at);
        if (p == nullptr) {
          pending.emplace_back(side, r_.value());
        } else {
          r_.object([&](const std::string& id) { setValue(p, side, id, r_.value(), at); });
        }
      } else {
        r_.value();
      }
    });
    if (!hasName || !hasType) r_.fail("a property needs \"name\" and \"type\"", at);
    if (p == nullptr) p = create(name, type, nodeDefault, edgeDefault, at);
    for (const auto& values : pending) {
      if (values.second.kind != Value::Object)
        r_.fail("property \"" + name + "\": values must be an object", at);
      for (const auto& m : values.second.members) setValue(p, values.first, m.first, m.second, at);
    }
  }

  PropertyInterface* create(const std::string& name, const std::string& type,
                            const Value& nodeDefault, const Value& edgeDefault, size_t at) {
    if (g_.existProperty(name)) r_.fail("property \"" + name + "\" is listed twice", at);
    PropertyInterface* p = nullptr;
    bool known = withPropertyKindNamed(
        type, [&](auto* kind) { p = g_.getProperty<std::remove_pointer_t<decltype(kind)>>(name); });
    if (!known) r_.fail("property \"" + name + "\" has the unknown type \"" + type + "\"", at);
    visitPropertyKind(p, [&](auto* tp) {
      typename std::remove_pointer_t<decltype(tp)>::value_type v{};
      if (nodeDefault.kind != Value::Null) {
        if (!convert(nodeDefault, v)) r_.fail("property \"" + name + "\": bad \"nodeDefault\"", at);
        tp->setAllNodeValue(v);
      }
      if (edgeDefault.kind != Value::Null) {
        if (!convert(edgeDefault, v)) r_.fail("property \"" + name + "\": bad \"edgeDefault\"", at);
        tp->setAllEdgeValue(v);
      }
    });
    return p;
  }

  void setValue(PropertyInterface* p, int side, const std::string& key, const Value& value,
                size_t at) {
    const std::string what = "property \"" + p->getName() + "\": ";
    unsigned id = 0;
    std::from_chars_result parsed = std::from_chars(key.data(), key.data() + key.size(), id);
    bool known = !key.empty() && parsed.ec == std::errc() &&
                 parsed.ptr == key.data() + key.size() &&
                 id < std::numeric_limits<unsigned>::max() &&
                 (side == 0 ? g_.isElement(node(id)) : g_.isElement(edge(id)));
    if (!known) r_.fail(what + "\"" + key + "\" is not " + (side == 0 ? "a node" : "an edge"), at);
    visitPropertyKind(p, [&](auto* tp) {
      typename std::remove_pointer_t<decltype(tp)>::value_type v{};
      if (!convert(value, v))
        r_.fail(what + "the value of " + key + " is not of type " + p->getTypename(), at);
      if (side == 0)
        tp->setNodeValue(node(id), v);
      else
        tp->setEdgeValue(edge(id), v);
    });
  }

  Reader& r_;
  Graph& g_;
  std::vector<std::pair<unsigned, size_t>> nodeIds_;
  std::vector<EdgeRecord> edgeRecords_;
  bool built_ = false;
};

}  // namespace

namespace io {

template <class T>
bool readJsonValueAs(const std::string& text, T& value) {
  try {
    Reader reader(text, "");
    Value v = reader.value();
    reader.expectEnd();
    return convert(v, value);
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
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw io_error(fileName, 0, 0, "cannot be read");
  Reader reader(std::move(text), fileName);
  GraphReader(reader, graph).read();
}

void readJsonFile(const std::string& path, Graph& graph) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw io_error(path, 0, 0, "cannot be opened for reading");
  readJson(in, graph, path);
}

}  // namespace nrv
