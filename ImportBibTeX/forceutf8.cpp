// Repair of Latin-1 and code page 850 letters to UTF-8, in place.
#include "forceutf8.h"

#include <array>
#include <cstdint>

#include "bytetext/utf8.h"

namespace {

// For each source byte, the second byte of its UTF-8 form after C3, or 0 for none. The file's code
// page is unknown, so one table serves both: no byte is a letter code in both columns, and a code
// page 850 byte that is also a Latin-1 code is read as Latin-1.
constexpr std::array<unsigned char, 256> makeTable() {
  std::array<unsigned char, 256> t{};
  struct Row {
    unsigned char second, latin1, cp850;
  };
  constexpr Row rows[] = {
      {0x88, 0xC8, 0xD4}, {0x89, 0xC9, 0x90}, {0x8A, 0xCA, 0xD2}, {0x8B, 0xCB, 0xD3},
      {0x9F, 0xDF, 0x00}, {0xA0, 0xE0, 0x85}, {0xA1, 0xE1, 0xA0}, {0xA2, 0xE2, 0x83},
      {0xA3, 0xE3, 0x00}, {0xA4, 0xE4, 0x84}, {0xA5, 0xE5, 0x86}, {0xA7, 0xE7, 0x00},
      {0xA8, 0xE8, 0x8A}, {0xA9, 0xE9, 0x82}, {0xAA, 0xEA, 0x88}, {0xAB, 0xEB, 0x89},
      {0xAC, 0xEC, 0x8D}, {0xAD, 0xED, 0xA1}, {0xAE, 0xEE, 0x8C}, {0xAF, 0xEF, 0x8B},
      {0xB1, 0xF1, 0xA4}, {0xB2, 0xF2, 0x95}, {0xB3, 0xF3, 0xA2}, {0xB4, 0xF4, 0x93},
      {0xB5, 0xF5, 0x00}, {0xB6, 0xF6, 0x94}, {0xB8, 0xF8, 0x9B}, {0xB9, 0xF9, 0x97},
      {0xBA, 0xFA, 0xA3}, {0xBB, 0xFB, 0x96}, {0xBC, 0xFC, 0x81}, {0xBF, 0xFF, 0x98},
  };
  for (const Row& r : rows) {
    t[r.latin1] = r.second;
    if (r.cp850 != 0) t[r.cp850] = r.second;
  }
  return t;
}

constexpr std::array<unsigned char, 256> kTable = makeTable();

}  // namespace

std::string& forceUtf8String(std::string& str) {
  // The scan never looks back at what it has already passed, so the bytes it keeps and the
  // replacements can be copied to a new text in one pass; replacing each byte in place would
  // shift the rest of the text every time, which takes hours on a long Latin-1 value. Positions
  // are size_t: a 32-bit counter would wrap on a text above 4 GiB and never end.
  std::size_t i = 0, copied = 0;
  std::string out;
  while (i < str.size()) {
    const auto b = static_cast<unsigned char>(str[i]);
    const std::size_t n = bytetext::laxSequenceLength(str, i);
    if (n > 1) {
      i += n;
    } else if (b == 0xC3) {
      // Taken as the start of a letter already in UTF-8, whatever follows.
      i += 2;
    } else if (kTable[b] != 0) {
      if (out.empty()) out.reserve(str.size() + str.size() / 8 + 16);
      out.append(str, copied, i - copied);
      out += static_cast<char>(0xC3);
      out += static_cast<char>(kTable[b]);
      i += 1;
      copied = i;
    } else {
      i += 1;
    }
  }
  if (copied > 0) {
    out.append(str, copied, std::string::npos);
    str.swap(out);
  }
  return str;
}
