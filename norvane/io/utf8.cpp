// Byte-string escaping for the export formats.
#include "norvane/io/utf8.h"

#include <cstdio>

namespace nrv {
namespace io {
namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

unsigned char byteAt(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]); }

// Code point of the valid sequence of length `len` at i.
unsigned codePoint(const std::string& s, size_t i, size_t len) {
  unsigned c = byteAt(s, i);
  if (len == 1) return c;
  c &= 0x3F >> (len - 1);
  for (size_t k = 1; k < len; ++k) c = (c << 6) | (byteAt(s, i + k) & 0x3F);
  return c;
}

}  // namespace

size_t utf8SequenceLength(const std::string& s, size_t i) {
  unsigned char c = byteAt(s, i);
  if (c < 0x80) return 1;
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  unsigned char second = byteAt(s, i + 1);
  if (second < lo || second > hi) return 0;
  for (size_t k = 2; k < len; ++k)
    if ((byteAt(s, i + k) & 0xC0) != 0x80) return 0;
  return len;
}

std::string jsonQuote(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  char buf[8];
  for (size_t i = 0; i < s.size();) {
    unsigned char c = byteAt(s, i);
    size_t len = utf8SequenceLength(s, i);
    if (len == 0) {
      std::snprintf(buf, sizeof buf, "\\udc%02x", c);
      out += buf;
      ++i;
      continue;
    }
    if (len > 1) {
      out.append(s, i, len);
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
    i += len;
  }
  out += '"';
  return out;
}

std::string scriptJsonQuote(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  char buf[8];
  for (size_t i = 0; i < s.size();) {
    unsigned char c = byteAt(s, i);
    size_t len = utf8SequenceLength(s, i);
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
    size_t len = utf8SequenceLength(s, i);
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    unsigned cp = codePoint(s, i, len);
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

std::string dotQuote(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    size_t len = utf8SequenceLength(s, i);
    unsigned char c = byteAt(s, i);
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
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
