// The laboratory note ("Kevra: ") that an entry's comment may hold about its authors.
#pragma once

#include <string>
#include <vector>

namespace importbibtex {

/// Splits `text` at spaces and line feeds; runs of them count as one, so no token is empty.
std::vector<std::string> splitNoteTokens(const std::string& text);

/// The note read from one entry's comment, and the state of matching it against the entry's
/// authors. The authors part is all text after the first marker, the teams part all text after
/// the second one; the authors part's tokens are member positions counted from 1, increasing.
class KevraNote {
 public:
  /// Reads the note from `comment`; a comment without the marker gives a note without parts.
  explicit KevraNote(const std::string& comment);

  bool hasAuthorsPart() const { return hasAuthors_; }
  bool hasTeamsPart() const { return hasTeams_; }
  /// The tokens of the teams part, in order; empty without a teams part.
  const std::vector<std::string>& teams() const { return teams_; }

  /// Whether the author at position `j` (from 0) is a member; to be called for every position of
  /// the entry in increasing order, since a match moves on to the next listed position.
  bool isMember(int j);
  /// The positions found to be members so far, from 0.
  const std::vector<int>& indices() const { return indices_; }

  /// The next team to give a member's new node, or nullptr when no team is left.
  const std::string* takeTeam();

 private:
  void readNextPosition();

  std::string authorsPart_;
  std::size_t cursor_ = 0;
  bool hasAuthors_ = false;
  bool hasTeams_ = false;
  bool matching_ = false;
  int kevraIndex_ = 0;
  std::vector<std::string> teams_;
  std::size_t teamIndex_ = 0;
  std::vector<int> indices_;
};

}  // namespace importbibtex
