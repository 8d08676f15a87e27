// The passes of the reader over its input, for the read on one thread and the read in pieces.
#ifndef ZELBIBTEX_READPASS_H
#define ZELBIBTEX_READPASS_H

#include <antlr/RecognitionException.hpp>
#include <antlr/TokenStreamException.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zelbibtex/base.h"

class ParsedBibFile;

namespace antlr {
class TokenStreamSelector;
}

namespace zelbib {

class BlockInputBuffer;
class File;

namespace detail {

/// The parsing_error that stands for what `read` threw, or none when it returned. Not thrown
/// here: on a file with an error on every line, every throw counts.
template <class Read>
std::optional<parsing_error> failureOf(const std::string& fileName, Read&& read) {
  try {
    read();
  } catch (const antlr::RecognitionException& e) {
    return parsing_error(fileName, e.getMessage(), static_cast<unsigned int>(e.getLine()),
                         static_cast<unsigned int>(e.getColumn()));
  } catch (const antlr::TokenStreamException& e) {
    return parsing_error(e.toString());
  } catch (const parsing_error& e) {
    return e;
  } catch (...) {
    return parsing_error("Unknown exception in readFromFile");
  }
  return std::nullopt;
}

/// One read of `input` into `context`'s file, from where the input stands, which is at `line`
/// and `column`, to the end; `selector` is the context's. On a failure `failedAt` (when given)
/// receives the offset reading on starts from.
void readPass(ParsedBibFile& context, antlr::TokenStreamSelector& selector,
              const std::string& fileName, BlockInputBuffer& input, int line, int column,
              uint64_t* failedAt);

/// Moves `input` from `failedAt` to the first '@' after it that is the first byte of its line
/// other than blanks and tabs; false when there is none.
bool toNextCommandLine(BlockInputBuffer& input, uint64_t failedAt);

/// The read in pieces, on `threads` threads, of pieces that start at 0 and at each offset of
/// `starts` (inside the file and increasing): where pieces meet can then be chosen. Returns the
/// errors; a plain read has one at most, the one that ended it.
std::vector<parsing_error> readInPieces(File& file, const std::string& fileName, int o,
                                        bool recovering, unsigned threads,
                                        std::vector<uint64_t> starts);

}  // namespace detail
}  // namespace zelbib

#endif
