// Strict text conversions of property values.
#include "norvane/graph/valuetext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace nrv {
namespace {

// A fixed set of six characters, so parsing does not depend on the locale as std::isspace does,
// and a negative char needs no cast.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A cursor over the text; every parser must consume it all.
struct Scanner {
  // Held by reference, so the text must outlive the scanner; the callers here scan their own
  // parameter.
  const std::string& s;
  size_t i = 0;
  void skip() {
    while (i < s.size() && isSpace(s[i])) ++i;
  }
  // On a mismatch only white space has been passed, so the caller can try another character at the
  // same place: parseList tries ',' and then ')'.
  bool eat(char c) {
    skip();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool atEnd() {
    skip();
    return i == s.size();
  }
  // Reads an optionally signed decimal within [lo, hi]; `out` and the position past the number are
  // set only on success. `hi` must lie well below the long long limit, since the loop computes hi
  // + 1 and multiplies by ten before it checks.
  bool integer(long long lo, long long hi, long long& out) {
    skip();
    size_t j = i;
    bool neg = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) neg = s[j++] == '-';
    size_t digits = j;
    long long v = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      v = v * 10 + (s[j] - '0');
      // The extra one lets the magnitude of the lowest int through: for "-2147483648" v reaches
      // 2147483648, which is hi + 1, and is negated below. A plain 2147483648 passes here too but
      // fails the range check after the loop.
      if (v > hi + 1) return false;  // far enough past any bound to stop
      ++j;
    }
    if (j == digits) return false;
    if (neg) v = -v;
    if (v < lo || v > hi) return false;
    out = v;
    i = j;
    return true;
  }
  // Reads the longest number at the cursor. In "1.5.2" it takes 1.5 and leaves ".2", which the
  // caller's next eat or atEnd then refuses.
  bool real(double& out) {
    skip();
    if (i >= s.size()) return false;
    const char* begin = s.data() + i;
    const char* last = s.data() + s.size();
    // from_chars also reads "inf" and "nan"; only plain decimal forms are values here.
    for (const char* p = begin; p != last && *p != ',' && *p != ')' && !isSpace(*p); ++p)
      if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' ||
            *p == '-'))
        return false;
    // A leading plus is allowed, as it always was, though from_chars does not take it.
    const char* start = begin;
    // The plus is skipped only before something other than a second sign; otherwise "+-5" would
    // read as -5. A lone "+" stays and from_chars refuses it.
    if (*start == '+' && start + 1 != last && start[1] != '-' && start[1] != '+') ++start;
    double v = 0;
    // Never the C locale's decimal separator: a GUI host sets the user's locale.
    std::from_chars_result r = std::from_chars(start, last, v);
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    out = v;
    // Counted from `begin`, not `start`, so that a skipped plus is consumed as well.
    i += static_cast<size_t>(r.ptr - begin);
    return true;
  }
  bool quoted(std::string& out) {
    if (!eat('"')) return false;
    std::string v;
    while (i < s.size() && s[i] != '"') {
      // A backslash makes the next character literal, whatever it is: \" gives a quote, but \n
      // gives the letter n. A backslash that ends the text is a failure.
      if (s[i] == '\\') {
        if (++i >= s.size()) return false;
      }
      v += s[i++];
    }
    if (i >= s.size()) return false;
    ++i;
    out = std::move(v);
    return true;
  }
};

// Parses "(item,item)" into a local list that replaces `value` only once the closing parenthesis
// and the end of the text are reached, so a late failure leaves `value` as it was.
template <class Item, class ParseItem>
bool parseList(const std::string& text, std::vector<Item>& value, ParseItem parseItem) {
  Scanner sc{text};
  if (!sc.eat('(')) return false;
  std::vector<Item> items;
  // "()" is the empty list. After a comma an item must follow, so "(1,)" fails.
  if (!sc.eat(')')) {
    do {
      Item item;
      if (!parseItem(sc, item)) return false;
      items.push_back(std::move(item));
    } while (sc.eat(','));
    if (!sc.eat(')')) return false;
  }
  if (!sc.atEnd()) return false;
  value = std::move(items);
  return true;
}

}  // namespace

template <class Real>
std::string shortestText(Real v) {
  char buf[64];
  // The shortest text that reads back exactly, in any locale.
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string realText(double v) { return shortestText(v); }
// A separate float overload matters: 0.1f gives "0.1", while widened to double it would give
// "0.10000000149011612".
std::string realText(float v) { return shortestText(v); }

std::string groupedText(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A comma goes where a multiple of three digits remains: in "1942" at k = 1, with three left.
    // Without k > 0, "942" would start with a comma.
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

std::string fixedText(double v, int decimals) {
  char buf[400];  // room for every finite double in fixed notation
  std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  // Too many decimals for the buffer make to_chars fail, and the shortest form is returned
  // instead: 2.5 with 500 decimals gives "2.5".
  return r.ec == std::errc() ? std::string(buf, r.ptr) : realText(v);
}

bool fromText(const std::string& text, std::string& value) {
  // A copy is allocated to its size; assignment into a short string may keep twice that.
  std::string(text).swap(value);
  return true;
}

bool fromText(const std::string& text, int& value) {
  Scanner sc{text};
  long long v;
  if (!sc.integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v) ||
      !sc.atEnd())
    return false;
  value = static_cast<int>(v);
  return true;
}

bool fromText(const std::string& text, double& value) {
  Scanner sc{text};
  double v;
  if (!sc.real(v) || !sc.atEnd()) return false;
  value = v;
  return true;
}

bool fromText(const std::string& text, bool& value) {
  Scanner sc{text};
  sc.skip();
  // Trims the end by hand, since the word is compared whole. Stopping at sc.i keeps the length
  // from going negative when the text is all white space; the empty word then fails.
  size_t end = text.size();
  while (end > sc.i && isSpace(text[end - 1])) --end;
  std::string word = text.substr(sc.i, end - sc.i);
  if (word == "true")
    value = true;
  else if (word == "false")
    value = false;
  else
    return false;
  return true;
}

bool fromText(const std::string& text, Color& value) {
  Scanner sc{text};
  long long c[4];
  if (!sc.eat('(')) return false;
  // Exactly four components: the first three must be followed by a comma, the last by the
  // parenthesis, so "(255,0,0)" fails. The 0 to 255 range makes the casts below lossless.
  for (int k = 0; k < 4; ++k)
    if (!sc.integer(0, 255, c[k]) || !sc.eat(k < 3 ? ',' : ')')) return false;
  if (!sc.atEnd()) return false;
  value = Color(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                static_cast<unsigned char>(c[2]), static_cast<unsigned char>(c[3]));
  return true;
}

bool fromText(const std::string& text, Coord& value) {
  Scanner sc{text};
  double c[3];
  if (!sc.eat('(')) return false;
  // Each component is checked against the float range before the casts below, because converting a
  // double beyond it is undefined: "(1e39,0,0)" fails here.
  for (int k = 0; k < 3; ++k)
    if (!sc.real(c[k]) || std::fabs(c[k]) > std::numeric_limits<float>::max() ||
        !sc.eat(k < 2 ? ',' : ')'))
      return false;
  if (!sc.atEnd()) return false;
  value = Coord(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
  return true;
}

bool fromText(const std::string& text, std::vector<int>& value) {
  return parseList(text, value, [](Scanner& sc, int& item) {
    long long v;
    if (!sc.integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
      return false;
    item = static_cast<int>(v);
    return true;
  });
}

bool fromText(const std::string& text, std::vector<std::string>& value) {
  return parseList(text, value, [](Scanner& sc, std::string& item) { return sc.quoted(item); });
}

std::string toText(const std::string& value) { return value; }
std::string toText(int value) { return std::to_string(value); }
std::string toText(double value) { return realText(value); }
std::string toText(bool value) { return value ? "true" : "false"; }

std::string toText(const Color& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a) + ")";
}

std::string toText(const Coord& c) {
  return "(" + realText(c.x) + "," + realText(c.y) + "," + realText(c.z) + ")";
}

std::string toText(const std::vector<int>& value) {
  std::string out = "(";
  for (size_t k = 0; k < value.size(); ++k) out += (k ? "," : "") + std::to_string(value[k]);
  return out + ")";
}

std::string toText(const std::vector<std::string>& value) {
  std::string out = "(";
  // Only quotes and backslashes need escaping, as these are the two characters that quoted()
  // treats specially; a comma or parenthesis inside the quotes is plain text to it.
  for (size_t k = 0; k < value.size(); ++k) {
    out += k ? ",\"" : "\"";
    for (char c : value[k]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + ")";
}

}  // namespace nrv
