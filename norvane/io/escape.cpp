// Byte-string cleaning for the XML, DOT, Pajek and VOSviewer formats.
#include "norvane/io/escape.h"

#include "bytetext/utf8.h"

namespace nrv {
namespace io {
namespace {

// Turns arbitrary bytes into text that XML, DOT and line-based formats accept. The four public
// functions walk the input one UTF-8 sequence at a time; a sequence length of 0 marks an invalid
// byte, which becomes U+FFFD and moves the walk on by one byte, so decoding resumes at the next.
const char kReplacement[] = "\xEF\xBF\xBD";
const char kEllipsis[] = "\xE2\x80\xA6";

// Unsigned, because where char is signed a byte from 0x80 up would be negative and pass the `<
// 0x20` tests for controls.
unsigned char byteAt(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]); }

// Code point of the valid sequence of length `len` at i.
unsigned codePoint(const std::string& s, size_t i, size_t len) {
  unsigned c = byteAt(s, i);
  if (len == 1) return c;
  // Drops the length bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. C3
  // A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  c &= 0x3F >> (len - 1);
  for (size_t k = 1; k < len; ++k) c = (c << 6) | (byteAt(s, i + k) & 0x3F);
  return c;
}

}  // namespace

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

void appendXmlEscaped(std::string& out, const std::string& s, bool attribute) {
  size_t plain = 0;  // start of the bytes not yet appended
  // Copies the pending run up to `i`, then the substitute. It leaves `plain` alone, so each caller
  // must move it past the bytes replaced, or they would be output as well.
  auto put = [&](size_t i, const char* with) {
    out.append(s, plain, i - plain);
    out += with;
  };
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = byteAt(s, i);
    if (c >= 0x80) {
      size_t len = bytetext::sequenceLength(s, i);
      if (len == 0) {
        put(i, kReplacement);
        plain = ++i;
        continue;
      }
      // U+FFFE and U+FFFF, the only non-characters of three bytes that XML refuses.
      if (len == 3 && c == 0xEF && byteAt(s, i + 1) == 0xBF && byteAt(s, i + 2) >= 0xBE) {
        put(i, kReplacement);
        plain = i + 3;
      }
      i += len;
      continue;
    }
    const char* with = nullptr;
    switch (c) {
      case '&':
        with = "&amp;";
        break;
      case '<':
        with = "&lt;";
        break;
      case '>':
        if (!attribute) with = "&gt;";
        break;
      case '"':
        if (attribute) with = "&quot;";
        break;
      case '\r':
        with = "&#13;";
        break;
      case '\t':
        if (attribute) with = "&#09;";
        break;
      case '\n':
        if (attribute) with = "&#10;";
        break;
      default:
        if (c < 0x20 || c == 0x7F) with = kReplacement;
    }
    if (with != nullptr) {
      put(i, with);
      plain = i + 1;
    }
    ++i;
  }
  // The run after the last substitution; the whole text when nothing was replaced.
  out.append(s, plain, s.size() - plain);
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
    if (len == 1 && (c < 0x20 || c == 0x7F))
      out += ' ';
    else
      out.append(s, i, len);
    i += len;
  }
  return out;
}

std::string dotQuote(const std::string& s) {
  // Where to cut, should the text be too long: the last character boundary that leaves room for
  // the ellipsis (the opening quote counted).
  const size_t room = 1 + kDotStringBytes - (sizeof kEllipsis - 1);
  // Counts the opening quote, so 1 means no text kept.
  size_t cut = 1;
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    size_t len = bytetext::sequenceLength(s, i);
    unsigned char c = byteAt(s, i);
    std::string piece;
    if (len == 0) {
      piece = kReplacement;
      // A length of 0 would keep the loop on this byte for ever.
      len = 1;
    } else if (len > 1) {
      piece.assign(s, i, len);
    } else if (c == '"' || c == '\\') {
      piece = {'\\', static_cast<char>(c)};
    } else if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      piece = "\\n";
      len = 2;
    } else if (c == '\n' || c == '\r') {
      piece = "\\n";
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      piece = kReplacement;
    } else {
      piece = static_cast<char>(c);
    }
    out += piece;
    // Moves only after whole pieces, so a cut never splits a character or leaves a lone backslash
    // that would escape the closing quote. `room` is 1 + 16000 - 3 = 15998, so text and ellipsis
    // fill at most 16000 bytes.
    if (out.size() <= room) cut = out.size();
    // Text of exactly 16000 escaped bytes stays whole.
    if (out.size() > 1 + kDotStringBytes) {
      out.resize(cut);
      return out + kEllipsis + "\"";
    }
    i += len;
  }
  return out + "\"";
}

}  // namespace io
}  // namespace nrv
