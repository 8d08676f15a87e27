// The exception through which the bibliography library reports input it cannot read, and the
// limits it refuses input beyond.
#ifndef ZELBIBTEX_BASE_H
#define ZELBIBTEX_BASE_H

#include <cstddef>
#include <stdexcept>
#include <string>

namespace zelbib {

/// Braces nested deeper than this are refused, in a file as in a field text: the reader's
/// rules recurse per level, and so do the copies, renderings and destructors of field texts.
constexpr std::size_t kMaxBraceDepth = 1000;

/// The message of that refusal.
std::string braceDepthMessage();

/// A failure to read a bibliography, a field text or a name list.
///
/// Either the message is the whole report (`isInline()` true; file name empty, line and
/// column 0), or the file name, line and column are carried beside the message.
class parsing_error : public std::runtime_error {
 public:
  explicit parsing_error(const std::string& what);
  parsing_error(const std::string& fileName, const std::string& what, unsigned int l,
                unsigned int c);
  ~parsing_error() override;

  const std::string& fileName() const { return fileName_; }
  unsigned int line() const { return l_; }
  unsigned int column() const { return c_; }
  bool isInline() const { return inline_; }

 private:
  bool inline_;
  std::string fileName_;
  unsigned int l_;
  unsigned int c_;
};

}  // namespace zelbib

#endif
