// Fuzz target: repairs the input to UTF-8 and checks that valid UTF-8 is left alone, that text
// made of ASCII and the table's bytes comes out valid, and that a second repair changes nothing.
#include <string>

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

std::string repaired(std::string s) {
  std::string& r = forceUtf8String(s);
  ZB_FUZZ_CHECK(&r == &s, "result is not the argument");
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);

  std::string out = repaired(input);
  if (zbfuzz::isUtf8(input)) ZB_FUZZ_CHECK(out == input, "valid UTF-8 changed");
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
  ZB_FUZZ_CHECK(zbfuzz::isUtf8(fixed), "covered text not made valid");
  return 0;
}
