// UTF-8 sequence lengths: the strict check the writers trust, and the lax one the repairs use.
#pragma once

#include <cstddef>
#include <string>

namespace bytetext {

/// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0 when the byte there
/// does not start one (stray continuation, overlong form, surrogate, past U+10FFFF, cut short).
inline std::size_t sequenceLength(const std::string& s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (len > s.size() - i) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return len;
}

/// Length of the sequence at s[i] when only its shape is checked (1 to 4): an ASCII byte, or a
/// lead byte C2-DF, E0-EF or F0-F4 followed by as many bytes 80-BF as it announces; else 0.
///
/// Overlong forms, surrogates and code points past U+10FFFF pass. This is what the letter
/// repairs take as already UTF-8, so that they never split such a sequence.
inline std::size_t laxSequenceLength(const std::string& s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const std::size_t len = c < 0x80                 ? 1
                          : c >= 0xC2 && c <= 0xDF ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 0;
  if (len > s.size() - i) return 0;
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return len;
}

/// True when `s` is whole well-formed UTF-8.
bool isUtf8(const std::string& s);

/// True when `s` is made of whole sequences in the sense of `laxSequenceLength`.
bool isLaxUtf8(const std::string& s);

}  // namespace bytetext
