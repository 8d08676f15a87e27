// The parse context through which the reader's lexers and parsers reach the file being filled.
#ifndef ZELBIBTEX_PARSEDBIBFILE_H
#define ZELBIBTEX_PARSEDBIBFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace antlr {
class TokenStreamSelector;
}

namespace zelbib {
class BlockInputBuffer;
class File;
}  // namespace zelbib

/// How an escaped double quote inside a double-quoted value is treated; any value other
/// than `Strict` and `Warning` means accept.
enum Compliance { Strict = 0, Warning = 1, Accept = 4 };

/// State shared by the recognisers during one read: the file, the token-stream selector,
/// the quote compliance and the free text collected since an entry last took it.
///
/// Owns nothing; lives for one `File::readFromFile`.
class ParsedBibFile {
 public:
  ParsedBibFile(zelbib::File* file, antlr::TokenStreamSelector* s, Compliance quote);
  virtual ~ParsedBibFile();

  zelbib::File* file() const { return file_; }
  antlr::TokenStreamSelector* selector() const { return selector_; }
  Compliance quoteCompliance() const { return quoteCompliance_; }
  void setQuoteCompliance(Compliance c) { quoteCompliance_ = c; }

  const std::string& currentComment() const { return comment_; }
  void addToCurrentComment(const std::string& c) { comment_ += c; }
  void clearCurrentComment() { comment_.clear(); }

  /// Called by the file-level grammar at the '@' of a command (its stream offset) and when the
  /// command has been read. A read cut into pieces learns here where its piece ends.
  virtual void commandStarts(uint64_t offset);
  void commandEnds();
  /// True from a command's '@' until it has been read.
  bool inCommand() const { return inCommand_; }
  /// True when the command being read (or read last) has added an entry to the file.
  bool entryStarted() const;
  /// The stream offset of the '@' of the command read last.
  uint64_t commandStart() const { return commandStart_; }
  /// Makes `input` keep the bytes of each command while it is read, so that a read that goes on
  /// after an error can look at them again.
  void keepCommandsIn(zelbib::BlockInputBuffer* input) { keepIn_ = input; }

  /// Writes "Warning--<v>-- in <f>, line <l>" to the file's warning sink (by default one
  /// flushed line on standard output).
  virtual void issueWarning(const std::string& v, const std::string& f, unsigned int l);
  /// The line `issueWarning` gives the file's warning sink.
  static std::string warningLine(const std::string& v, const std::string& f, unsigned int l);

 private:
  zelbib::File* file_;
  antlr::TokenStreamSelector* selector_;
  Compliance quoteCompliance_;
  std::string comment_;
  zelbib::BlockInputBuffer* keepIn_ = nullptr;
  bool inCommand_ = false;
  uint64_t commandStart_ = 0;
  std::size_t entriesAtCommandStart_ = 0;
};

#endif
