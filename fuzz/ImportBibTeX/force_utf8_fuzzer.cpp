// Fuzz target: repairs the input to UTF-8 and checks it against a plain in-place version of the
// repair, that valid UTF-8 is left alone, that text made of ASCII and the table's bytes comes
// out valid, and that a second repair changes nothing.
#include <string>

#include "bytetext/utf8.h"
#include "forceutf8.h"
#include "fuzzcheck.h"

namespace {

// The 60 bytes that the repair table rewrites (Latin-1 and code page 850 letters).
const unsigned char kTable[] = {
    0xC8, 0xC9, 0xCA, 0xCB, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE7, 0xE8, 0xE9, 0xEA,
    0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8, 0xF9, 0xFA, 0xFB,
    0xFC, 0xFF, 0xD4, 0x90, 0xD2, 0xD3, 0x85, 0xA0, 0x83, 0x84, 0x86, 0x8A, 0x82, 0x88, 0x89,
    0x8D, 0xA1, 0x8C, 0x8B, 0xA4, 0x95, 0xA2, 0x93, 0x94, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0x98};
static_assert(sizeof(kTable) == 60, "the table has 60 source bytes");

bool inTable(unsigned char b) {
  for (unsigned char t : kTable)
    if (t == b) return true;
  return false;
}

// The repair exactly as described, replacing each byte in place (slow on long texts).
std::string reference(std::string s) {
  auto cont = [&](size_t k) {
    return k < s.size() && static_cast<unsigned char>(s[k]) >= 0x80 &&
           static_cast<unsigned char>(s[k]) <= 0xBF;
  };
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      i += 4;
    } else if (b == 0xC3) {
      i += 2;
    } else if (inTable(b)) {
      static const unsigned char second[] = {
          0x88, 0x89, 0x8A, 0x8B, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA7, 0xA8, 0xA9, 0xAA,
          0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB8, 0xB9, 0xBA, 0xBB,
          0xBC, 0xBF, 0x88, 0x89, 0x8A, 0x8B, 0xA0, 0xA1, 0xA2, 0xA4, 0xA5, 0xA8, 0xA9, 0xAA, 0xAB,
          0xAC, 0xAD, 0xAE, 0xAF, 0xB1, 0xB2, 0xB3, 0xB4, 0xB6, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBF};
      size_t k = 0;
      while (kTable[k] != b) ++k;
      const char utf8char[2] = {static_cast<char>(0xC3), static_cast<char>(second[k])};
      s.replace(i, 1, utf8char, 2);
      i += 2;
    } else {
      i += 1;
    }
  }
  return s;
}

std::string repaired(std::string s) {
  std::string& r = forceUtf8String(s);
  ZB_FUZZ_CHECK(&r == &s, "result is not the argument");
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);

  std::string out = repaired(input);
  ZB_FUZZ_CHECK(out == reference(input), "differs from the in-place repair");
  if (bytetext::isLaxUtf8(input)) ZB_FUZZ_CHECK(out == input, "valid UTF-8 changed");
  ZB_FUZZ_CHECK(out.size() >= input.size() && out.size() <= 2 * input.size(), "size");
  ZB_FUZZ_CHECK(repaired(out) == out, "second repair changed the text");

  // The same bytes, with every byte the table does not cover (and C3, which it skips) mapped
  // onto one it does: the result must be valid UTF-8.
  std::string covered = input;
  for (char& c : covered) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x80 && !inTable(b)) c = static_cast<char>(kTable[b % 60]);
  }
  std::string fixed = repaired(covered);
  ZB_FUZZ_CHECK(bytetext::isLaxUtf8(fixed), "covered text not made valid");
  return 0;
}
