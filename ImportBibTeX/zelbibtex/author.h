// Personal names of an author or editor field, split into first, von, last and jr parts.
#ifndef ZELBIBTEX_AUTHOR_H
#define ZELBIBTEX_AUTHOR_H

#include <string>
#include <vector>

namespace zelbib {

/// One personal name; each part holds the raw text of its words, as written in the field.
class Author {
 public:
  Author();

  const std::vector<std::string>& first() const { return first_; }
  const std::vector<std::string>& von() const { return von_; }
  const std::vector<std::string>& jr() const { return jr_; }
  const std::vector<std::string>& last() const { return last_; }

  std::string firstJoin(const char* sep) const;
  std::string vonJoin(const char* sep) const;
  std::string jrJoin(const char* sep) const;
  std::string lastJoin(const char* sep) const;

  void pushFirst(const std::string& v) { first_.push_back(v); }
  void pushVon(const std::string& v) { von_.push_back(v); }
  void pushJr(const std::string& v) { jr_.push_back(v); }
  void pushLast(const std::string& v) { last_.push_back(v); }

 private:
  std::vector<std::string> first_;
  std::vector<std::string> von_;
  std::vector<std::string> jr_;
  std::vector<std::string> last_;
};

/// The names of an author list, in the order of the text.
class AuthorList : public std::vector<Author> {
 public:
  /// Replaces the list by the names of `nameList`, separated by the word "and"; null reads as
  /// empty.
  ///
  /// Throws `parsing_error`: from the value grammar (the list is then empty), or "more than 2
  /// comas in name" (the names before that one stay).
  void readFrom(const char* nameList);
};

}  // namespace zelbib

#endif
