// Byte-string cleaning for the XML, DOT, Pajek and VOSviewer formats and for JSON inside an
// HTML page.
#include "norvane/io/utf8.h"

#include <cstdio>

#include "bytetext/utf8.h"

namespace nrv {
namespace io {
namespace {

// Turns byte strings that may hold malformed UTF-8 into text for script JSON, XML, single-line
// fields and DOT. The escapers share one walk: sequenceLength() gives the length of the sequence
// at i, and 0 makes them write U+FFFD and go on by one byte. Valid sequences are then kept,
// escaped or replaced as the target format needs.
const char kReplacement[] = "\xEF\xBF\xBD";

unsigned char byteAt(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]); }

// Code point of the valid sequence of length `len` at i.
unsigned codePoint(const std::string& s, size_t i, size_t len) {
  unsigned c = byteAt(s, i);
  if (len == 1) return c;
  // Strips the length bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and
  // 4. E2 80 A8 gives 2, then 0x80, then 0x2028.
  c &= 0x3F >> (len - 1);
  for (size_t k = 1; k < len; ++k) c = (c << 6) | (byteAt(s, i + k) & 0x3F);
  return c;
}

}  // namespace

std::string scriptJsonQuote(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  char buf[12];  // room for any unsigned, though only four hex digits are ever written
  for (size_t i = 0; i < s.size();) {
    unsigned char c = byteAt(s, i);
    size_t len = bytetext::sequenceLength(s, i);
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    unsigned cp = codePoint(s, i, len);
    if (cp == '"') {
      out += "\\\"";
    } else if (cp == '\\') {
      out += "\\\\";
    } else if (cp < 0x20 || cp == 0x7F || cp == '<' || cp == '>' || cp == '&' || cp == 0x2028 ||
               cp == 0x2029) {
      std::snprintf(buf, sizeof buf, "\\u%04x", cp);
      out += buf;
    } else if (len > 1) {
      out.append(s, i, len);
    } else {
      out += static_cast<char>(c);
    }
    i += len;
  }
  out += '"';
  return out;
}

std::string xmlText(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t len = bytetext::sequenceLength(s, i);
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    unsigned cp = codePoint(s, i, len);
    // Below 0x20, XML 1.0 allows just these three characters. Markup such as "<" passes unchanged,
    // so the caller must still escape it.
    bool allowed = cp >= 0x20 ? cp != 0xFFFE && cp != 0xFFFF && cp != 0x7F
                              : cp == '\t' || cp == '\n' || cp == '\r';
    if (allowed)
      out.append(s, i, len);
    else
      out += kReplacement;
    i += len;
  }
  return out;
}

std::string oneLineText(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t len = bytetext::sequenceLength(s, i);
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    unsigned char c = byteAt(s, i);
    // Each control byte becomes its own space, so "a\r\nb" gets two.
    if (len == 1 && (c < 0x20 || c == 0x7F))
      out += ' ';
    else
      out.append(s, i, len);
    i += len;
  }
  return out;
}

std::string dotQuote(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    size_t len = bytetext::sequenceLength(s, i);
    unsigned char c = byteAt(s, i);
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // Must come first: c is only the lead byte of a longer sequence.
    if (len > 1)
      out.append(s, i, len);
    else if (c == '"' || c == '\\')
      (out += '\\') += static_cast<char>(c);
    else if (c == '\n')
      out += "\\n";
    else if (c < 0x20 || c == 0x7F)
      out += kReplacement;
    else
      out += static_cast<char>(c);
    i += len;
  }
  return out + "\"";
}

}  // namespace io
}  // namespace nrv
