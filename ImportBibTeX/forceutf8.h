// Repair of Latin-1 and code page 850 letters to UTF-8, in place.
#pragma once

#include <string>

/// Rewrites, in place, the accented letters of `str` that are written as one Latin-1 or code
/// page 850 byte into their two-byte UTF-8 form, and returns `str`.
///
/// Valid two-, three- and four-byte UTF-8 sequences are left as they are, and so is every byte
/// that is not one of the 60 known letter codes. Never fails.
std::string& forceUtf8String(std::string& str);
