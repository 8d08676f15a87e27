// The word-and-letter model of field text, its reading and its accent translation.
#ifndef ZELBIBTEX_VALUE_H
#define ZELBIBTEX_VALUE_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zelbib {

/// How `content` renders text; the two bits are tested separately, so 3 strips both.
enum ContentOptions : std::int32_t { Raw = 0, BracesStripped = 1, CommandStripped = 2 };

class Text;
class SingleLetter;
struct TextAccess;
class TokenLetter;
class PseudoLetter;

/// One letter of a word: a character, a backslash command or a braced group.
class Letter {
 public:
  virtual ~Letter();
  /// A deep copy, owned by the caller.
  virtual Letter* clone() const = 0;
  virtual std::string content(ContentOptions o) const = 0;
  /// True for a single ASCII letter (A to Z, a to z) only: this is not a kind test.
  virtual bool isSingle() const;
  virtual bool isPseudo() const;
  virtual bool isToken() const;
  /// Non-null for every single letter, whatever its character.
  virtual const SingleLetter* asSingle() const;
  virtual const PseudoLetter* asPseudo() const;
  virtual const TokenLetter* asToken() const;
  virtual bool isTheSingle(char c) const;
  /// Compares the command name byte for byte (case matters).
  virtual bool isTheToken(const std::string& t) const;

  bool hasContent(const std::string& s, ContentOptions o) const;
};

/// One character of the input, kept exactly as it stood (bytes 0x80 and up included).
class SingleLetter : public Letter {
 public:
  explicit SingleLetter(char c);
  Letter* clone() const override;
  std::string content(ContentOptions o) const override;
  bool isSingle() const override;
  const SingleLetter* asSingle() const override;
  bool isTheSingle(char c) const override;

  char character() const { return c_; }

 private:
  char c_;
};

/// A backslash command, kept by its name without the backslash.
class TokenLetter : public Letter {
 public:
  explicit TokenLetter(const std::string& t);
  Letter* clone() const override;
  /// Backslash and name, or empty when `o` has the `CommandStripped` bit.
  std::string content(ContentOptions o) const override;
  bool isToken() const override;
  const TokenLetter* asToken() const override;
  bool isTheToken(const std::string& t) const override;

  const std::string& token() const { return token_; }

 private:
  std::string token_;
};

/// A braced group: one letter of its word, holding a nested text of its own.
class PseudoLetter : public Letter {
 public:
  PseudoLetter();
  ~PseudoLetter() override;
  PseudoLetter(const PseudoLetter&) = delete;
  PseudoLetter& operator=(const PseudoLetter&) = delete;

  /// A new group owning a deep copy of this group's nested text.
  Letter* clone() const override;
  /// The nested text, wrapped in braces unless `o` has the `BracesStripped` bit.
  std::string content(ContentOptions o) const override;
  bool isPseudo() const override;
  const PseudoLetter* asPseudo() const override;
  /// The nested text, never null.
  virtual const Text* text() const;

 private:
  friend struct TextAccess;
  friend class Text;

  Text* text_;
};

/// A sequence of owned letters; copies are deep.
class Word {
 public:
  Word();
  Word(const Word& w);
  Word& operator=(const Word& w);
  ~Word();

  /// A deep copy, owned by the caller.
  Word* clone() const;
  /// The letters' renderings, concatenated.
  std::string content(ContentOptions o) const;
  bool hasContent(const std::string& s, ContentOptions o) const;
  std::uint32_t nbLetters() const { return static_cast<std::uint32_t>(letters_.size()); }
  /// The letter at `i`, which must be below `nbLetters()`.
  const Letter* operator[](unsigned i) const { return letters_[i]; }
  const std::vector<Letter*>& letters() const { return letters_; }
  /// Appends `l` (not null) and takes ownership of it, also when appending fails.
  Letter* add(Letter* l);
  void clear();
  /// True when one of the word's own letters (not those inside groups) is a group.
  bool hasPseudoLetters() const;

 private:
  friend struct TextAccess;

  std::vector<Letter*> letters_;
};

class Dictionary;

/// A sequence of owned words; copies are deep.
class Text {
 public:
  Text();
  Text(const Text& t);
  Text& operator=(const Text& t);
  ~Text();

  /// A deep copy, owned by the caller.
  Text* clone() const;
  /// The words' renderings, joined by single spaces.
  std::string content(ContentOptions o) const;
  bool hasContent(const std::string& s, ContentOptions o) const;
  std::uint32_t nbWords() const { return static_cast<std::uint32_t>(words_.size()); }
  /// The word at `i`, which must be below `nbWords()`.
  const Word* operator[](unsigned i) const { return words_[i]; }
  const std::vector<Word*>& words() const { return words_; }
  /// Appends `w` and takes ownership of it; for a null `w` appends and returns a new empty word.
  Word* add(Word* w);
  void clear();

  /// Replaces the words by the parse of `text`, cutting every word at each occurrence of
  /// `splitWord` when it is not empty.
  ///
  /// Throws `parsing_error` (inline, with "zelbib::Text::readFrom", line and column) for text
  /// the grammar rejects, braces nested deeper than 1,000 levels included; the words finished
  /// before the failure stay. Throws `std::invalid_argument` for a split word that does not
  /// parse or is more than one word.
  void readFrom(const std::string& text, const std::string& splitWord);
  /// Replaces each command and the letter after it by the dictionary's bytes for that pair,
  /// inside groups too; a command the dictionary does not know with that argument is dropped.
  /// Inside a group, a command ending a word takes the next word's first letter as its argument
  /// when the dictionary knows the pair (`{\c c}` as `{\c{c}}`), the blank between dropped.
  void translate(const Dictionary& dict);

 private:
  friend struct TextAccess;

  // A clone of `l`, with the nested text of a group translated.
  static Letter* translatedCopy(const Letter& l, const Dictionary& dict);
  static Word* translatedWord(const Word& w, const Dictionary& dict);
  // Joins to a word ending with an accent command the next word, when that word's first letter
  // is one the accent takes in `dict`: TeX reads {\c c} as {\c{c}}.
  void joinAccentArguments(const Dictionary& dict);

  std::vector<Word*> words_;
};

/// Replacement bytes keyed by (command name, braces-stripped content of its argument).
class Dictionary : public std::map<std::pair<std::string, std::string>, std::string> {};

/// The built-in dictionary of the 57 ISO 8859-1 accented letters; filled once, safely for
/// concurrent first callers, and alive until the process ends.
const Dictionary& isoaccents();

/// The built-in dictionary of TeX accents in UTF-8: each accent command on a letter, `\i` or
/// `\j` whose composition is one code point, and each special letter (`ss`, `o`, `L`...) with an
/// empty argument. Filled once like `isoaccents()`.
const Dictionary& unicodeaccents();

/// The UTF-8 letter that a special-letter command stands for (`ss` gives ß, `L` gives Ł), or null
/// for any other command.
const char* specialLetter(const std::string& command);

}  // namespace zelbib

#endif
