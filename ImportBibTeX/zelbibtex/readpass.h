// The passes of the reader over its input, for the read on one thread and the read in pieces.
#ifndef ZELBIBTEX_READPASS_H
#define ZELBIBTEX_READPASS_H

#include <antlr/RecognitionException.hpp>
#include <antlr/TokenStreamException.hpp>

#include <cstddef>
#include <cstdint>
#include <new>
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
class FileEntry;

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
  } catch (const std::bad_alloc&) {
    throw;  // not a fault of the file: the program decides what running out of memory means
  } catch (...) {
    return parsing_error("Unknown exception in readFromFile");
  }
  return std::nullopt;
}

/// Where a failed read stood: the offset reading on starts from (the '@' of the command being
/// read, else the byte the failure arose at), and whether the failure cut an entry short.
struct Failure {
  uint64_t restartFrom = 0;
  bool inEntry = false;
  int line = 0;  // the reader's line when it failed
};

/// One read of `input` into `context`'s file, from where the input stands, which is at `line`
/// and `column`, to the end; `selector` is the context's. On a failure `failure` (when given)
/// tells where it stood.
void readPass(ParsedBibFile& context, antlr::TokenStreamSelector& selector,
              const std::string& fileName, BlockInputBuffer& input, int line, int column,
              Failure* failure);

// Counts the fields of an entry's text, read from its '@' on: between the commas outside values
// after the key, each equals sign is one, and a stretch with text but none is one too. The
// count ends where the entry's closing delimiter does.
class FieldCounter {
 public:
  void feed(unsigned char c) {
    if (closed_) return;
    if (comment_) {
      comment_ = c != '\n';
      return;
    }
    if (depth_ == 0) {
      if (c == '{' || c == '(') {
        depth_ = 1;
        closer_ = c == '{' ? '}' : ')';
      }
      return;
    }
    if (quoted_) {
      if (c == '{')
        ++depth_;
      else if (c == '}' && depth_ > 1)
        --depth_;
      else if (c == '"' && depth_ == 1 && previous_ != '\\')
        quoted_ = false;
    } else if (c == '{') {
      if (depth_ == 1) content_ = true;
      ++depth_;
    } else if (c == '}' && depth_ > 1) {
      --depth_;
    } else if (depth_ == 1) {
      if (c == closer_) {
        fields_ = fields();
        closed_ = true;
      } else if (c == ',') {
        if (inFields_) fields_ = fields();
        inFields_ = true;
        equals_ = 0;
        content_ = false;
      } else if (c == '=') {
        ++equals_;
      } else if (c == '%') {
        comment_ = true;
      } else if (c == '"') {
        quoted_ = true;
        content_ = true;
      } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
        content_ = true;
      }
    }
    previous_ = c;
  }
  std::size_t fields() const {
    if (closed_ || !inFields_) return fields_;
    return fields_ + (equals_ > 0 ? equals_ : content_ ? 1 : 0);
  }

 private:
  std::size_t depth_ = 0;
  char closer_ = '}';
  bool quoted_ = false;
  bool comment_ = false;
  bool closed_ = false;
  bool inFields_ = false;   // past the comma after the key
  std::size_t equals_ = 0;  // in the stretch since the last comma
  bool content_ = false;
  unsigned char previous_ = 0;
  std::size_t fields_ = 0;
};

/// Moves `input` from `failedAt` to the first '@' after it that is the first byte of its line
/// other than blanks and tabs; false when there is none. `counter`, when given, reads the bytes
/// passed over.
bool toNextCommandLine(BlockInputBuffer& input, uint64_t failedAt, FieldCounter* counter);

/// `e` with what the entry it cut short kept (its fields and those it `dropped`) and lost.
parsing_error withLosses(const parsing_error& e, const FileEntry& entry,
                         const std::vector<std::string>& dropped, std::size_t written, int line);

/// The read in pieces, on `threads` threads, of pieces that start at 0 and at each offset of
/// `starts` (inside the file and increasing): where pieces meet can then be chosen. Returns the
/// errors; a plain read has one at most, the one that ended it.
std::vector<parsing_error> readInPieces(File& file, const std::string& fileName, int o,
                                        bool recovering, unsigned threads,
                                        std::vector<uint64_t> starts);

}  // namespace detail
}  // namespace zelbib

#endif
