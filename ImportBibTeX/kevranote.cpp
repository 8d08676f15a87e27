// The laboratory note ("Kevra: ") that an entry's comment may hold about its authors.
#include "kevranote.h"

#include "textnumber.h"

namespace importbibtex {

namespace {

const char kMarker[] = "Kevra: ";
constexpr std::size_t kMarkerLength = sizeof(kMarker) - 1;

bool isSeparator(char c) { return c == ' ' || c == '\n'; }

// The token starting at or after `pos`, moving `pos` past it; false when none is left.
bool nextToken(const std::string& text, std::size_t& pos, std::string& token) {
  while (pos < text.size() && isSeparator(text[pos])) ++pos;
  if (pos == text.size()) return false;
  const std::size_t start = pos;
  while (pos < text.size() && !isSeparator(text[pos])) ++pos;
  token.assign(text, start, pos - start);
  return true;
}

}  // namespace

std::vector<std::string> splitNoteTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  std::string token;
  while (nextToken(text, pos, token)) tokens.push_back(token);
  return tokens;
}

KevraNote::KevraNote(const std::string& comment) {
  const std::size_t first = comment.find(kMarker);
  if (first == std::string::npos) return;
  hasAuthors_ = true;
  authorsPart_ = comment.substr(first + kMarkerLength);
  const std::size_t second = comment.find(kMarker, first + kMarkerLength);
  if (second != std::string::npos) {
    hasTeams_ = true;
    teams_ = splitNoteTokens(comment.substr(second + kMarkerLength));
  }
  // An authors part without any token names no member at all.
  std::string token;
  std::size_t probe = 0;
  matching_ = nextToken(authorsPart_, probe, token);
  readNextPosition();
}

void KevraNote::readNextPosition() {
  std::string token;
  if (nextToken(authorsPart_, cursor_, token)) {
    // Positions count from 1; anything else can never match.
    const int position = leadingInteger(token);
    kevraIndex_ = position > 0 ? position - 1 : -1;
  } else {
    kevraIndex_ = 0;
  }
}

bool KevraNote::isMember(int j) {
  if (!matching_ || j != kevraIndex_) return false;
  indices_.push_back(j);
  readNextPosition();
  return true;
}

const std::string* KevraNote::takeTeam() {
  if (teamIndex_ >= teams_.size()) return nullptr;
  return &teams_[teamIndex_++];
}

}  // namespace importbibtex
