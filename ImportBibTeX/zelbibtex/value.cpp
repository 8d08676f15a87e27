// The text model, the value parser's actions, reading field text and accent translation.
#include "zelbibtex/value.h"

#include <antlr/ANTLRException.hpp>
#include <antlr/CharInputBuffer.hpp>
#include <antlr/RecognitionException.hpp>

#include <memory>
#include <stdexcept>

#include "valuelexer.hpp"
#include "valueparser.hpp"
#include "zelbibtex/base.h"
#include "zelbibtex/textaccess.h"

namespace zelbib {

// ---- Letters

Letter::~Letter() = default;
// The base class answers every query with false or null, and each kind of letter overrides the
// queries that concern it.
bool Letter::isSingle() const { return false; }
bool Letter::isPseudo() const { return false; }
bool Letter::isToken() const { return false; }
const SingleLetter* Letter::asSingle() const { return nullptr; }
const PseudoLetter* Letter::asPseudo() const { return nullptr; }
const TokenLetter* Letter::asToken() const { return nullptr; }
bool Letter::isTheSingle(char) const { return false; }
bool Letter::isTheToken(const std::string&) const { return false; }

bool Letter::hasContent(const std::string& s, ContentOptions o) const { return content(o) == s; }

SingleLetter::SingleLetter(char c) : c_(c) {}
Letter* SingleLetter::clone() const { return new SingleLetter(c_); }
std::string SingleLetter::content(ContentOptions) const { return std::string(1, c_); }
// True only for ASCII letters, whereas asSingle answers for every SingleLetter: for '7' isSingle
// is false and asSingle is not null. Code that wants the kind of a letter must use asSingle.
bool SingleLetter::isSingle() const { return (c_ >= 'A' && c_ <= 'Z') || (c_ >= 'a' && c_ <= 'z'); }
const SingleLetter* SingleLetter::asSingle() const { return this; }
bool SingleLetter::isTheSingle(char c) const { return c == c_; }

TokenLetter::TokenLetter(const std::string& t) : token_(t) {}
Letter* TokenLetter::clone() const { return new TokenLetter(token_); }
// The token is stored without its backslash, which is added here. With commands stripped nothing
// remains, not even a blank.
std::string TokenLetter::content(ContentOptions o) const {
  if (o & CommandStripped) return std::string();
  return "\\" + token_;
}
bool TokenLetter::isToken() const { return true; }
const TokenLetter* TokenLetter::asToken() const { return this; }
bool TokenLetter::isTheToken(const std::string& t) const { return t == token_; }

// The group owns its text, which exists from construction to destruction, so text_ can be
// dereferenced without a test.
PseudoLetter::PseudoLetter() : text_(new Text) {}
PseudoLetter::~PseudoLetter() { delete text_; }
// Copies the nested text in depth. The unique_ptr frees the unfinished copy if the assignment
// throws.
Letter* PseudoLetter::clone() const {
  std::unique_ptr<PseudoLetter> copy(new PseudoLetter);
  *copy->text_ = *text_;
  return copy.release();
}
// The options are passed down, so inner groups lose their braces too: {a{b}} gives "ab" with
// braces stripped.
std::string PseudoLetter::content(ContentOptions o) const {
  if (o & BracesStripped) return text_->content(o);
  return "{" + text_->content(o) + "}";
}
bool PseudoLetter::isPseudo() const { return true; }
const PseudoLetter* PseudoLetter::asPseudo() const { return this; }
const Text* PseudoLetter::text() const { return text_; }

// ---- Words

Word::Word() = default;

Word::Word(const Word& w) { *this = w; }

Word& Word::operator=(const Word& w) {
  // Without this test, clear would delete the very letters about to be copied.
  if (this == &w) return *this;
  clear();
  letters_.reserve(w.letters_.size());
  for (const Letter* l : w.letters_) add(l->clone());
  return *this;
}

Word::~Word() { clear(); }

Word* Word::clone() const { return new Word(*this); }

std::string Word::content(ContentOptions o) const {
  std::string s;
  // Only a first estimate of one byte per letter; tokens and groups may make the string grow.
  s.reserve(letters_.size());
  // Single letters, nearly all of any text, are appended without a string of their own.
  for (const Letter* l : letters_) {
    if (const SingleLetter* single = l->asSingle())
      s += single->character();
    else
      s += l->content(o);
  }
  return s;
}

bool Word::hasContent(const std::string& s, ContentOptions o) const { return content(o) == s; }

// Takes ownership of `l` at once, so it is freed if push_back throws. The returned pointer is for
// the caller's use; the word still owns the letter.
Letter* Word::add(Letter* l) {
  std::unique_ptr<Letter> owned(l);
  letters_.push_back(l);
  return owned.release();
}

// Deletes the letters the word owns. Null entries, which appendSplit leaves for letters it has
// moved, are harmless here.
void Word::clear() {
  for (Letter* l : letters_) delete l;
  letters_.clear();
}

bool Word::hasPseudoLetters() const {
  for (const Letter* l : letters_)
    if (l->isPseudo()) return true;
  return false;
}

// ---- Texts

Text::Text() = default;

Text::Text(const Text& t) { *this = t; }

Text& Text::operator=(const Text& t) {
  // As for words, clearing first would destroy the source of a self-assignment.
  if (this == &t) return *this;
  clear();
  words_.reserve(t.words_.size());
  for (const Word* w : t.words_) add(w->clone());
  return *this;
}

Text::~Text() { clear(); }

Text* Text::clone() const { return new Text(*this); }

// Joins the words with one blank each, also around words that render as nothing: "a", an empty
// word and "b" give two blanks between a and b.
std::string Text::content(ContentOptions o) const {
  std::string s;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if (i > 0) s += ' ';
    s += words_[i]->content(o);
  }
  return s;
}

bool Text::hasContent(const std::string& s, ContentOptions o) const { return content(o) == s; }

// Takes ownership as Word::add does. A null pointer adds a new empty word, so words_ holds no null
// and the loops over it need no test.
Word* Text::add(Word* w) {
  std::unique_ptr<Word> owned(w ? w : new Word);
  words_.push_back(owned.get());
  return owned.release();
}

void Text::clear() {
  for (Word* w : words_) delete w;
  words_.clear();
}

// ---- Reading

namespace {

const char* const readerName = "zelbib::Text::readFrom";

// A split word with the raw renderings of its letters; `raw` is empty when it splits nothing.
struct SplitWord {
  Text text;
  // One entry per letter of the word, in order; appendSplit compares letters with these.
  std::vector<std::string> raw;
};

// Every author list is split at the same word: keep its parse per thread instead of reading
// it again on each call. Throws std::invalid_argument for a word that is not one valid word.
const SplitWord& parsedSplitWord(const std::string& s) {
  struct Cache {
    std::string source;
    SplitWord word;
  };
  // One cache per thread needs no lock. The returned reference is good only until the same thread
  // asks for another word, which is why setSplitWord copies what it gets.
  thread_local Cache cache;
  // An empty source marks a cache not yet filled, so an empty word is not answered from it.
  if (!cache.source.empty() && cache.source == s) return cache.word;

  SplitWord parsed;
  try {
    // The empty split word keeps readFrom from calling back into this function.
    parsed.text.readFrom(s, "");
  } catch (const parsing_error&) {
    throw std::invalid_argument(s + " is not a valid Text");
  }
  if (parsed.text.nbWords() > 1) throw std::invalid_argument(s + " is not a single word");
  // An empty split word reads as no word at all and splits nothing.
  if (parsed.text.nbWords() == 1)
    for (const Letter* l : parsed.text[0]->letters()) parsed.raw.push_back(l->content(Raw));
  // Stored only after the word has passed both tests, so a refused word leaves the previous entry
  // in place.
  cache.source = s;
  cache.word = parsed;
  return cache.word;
}

// Same result as comparing `l->content(Raw)` with `raw`, without building the string for
// the common kinds.
bool rendersAs(const Letter* l, const std::string& raw) {
  // For a token the backslash is checked apart from the name: "ss" matches the three bytes of
  // "\ss". Only a group needs its string built.
  if (const SingleLetter* s = l->asSingle()) return raw.size() == 1 && raw[0] == s->character();
  if (const TokenLetter* t = l->asToken())
    return raw.size() == t->token().size() + 1 && raw[0] == '\\' &&
           raw.compare(1, std::string::npos, t->token()) == 0;
  return l->content(Raw) == raw;
}

// Appends the finished word `w` to `top`, cut at every occurrence of `split`, whose letters
// render raw as `raw`.
void appendSplit(Text& top, std::unique_ptr<Word> w, const Word* split,
                 const std::vector<std::string>& raw) {
  // Without a split word the finished word is handed on whole.
  if (!split || raw.empty()) {
    top.add(w.release());
    return;
  }
  std::vector<Letter*>& letters = TextAccess::letters(*w);
  const std::size_t n = letters.size();
  const std::size_t m = raw.size();
  // Letters handed to a new word are nulled in `letters`, so `w` destroys only the rest.
  auto moveRange = [&](std::size_t from, std::size_t to) {
    // The space is reserved before any letter moves, so the transfer cannot fail halfway and no
    // letter ends up with two owners.
    std::vector<Letter*>& part = TextAccess::letters(*top.add(new Word));
    part.reserve(to - from);
    for (std::size_t x = from; x < to; ++x) {
      part.push_back(letters[x]);
      letters[x] = nullptr;
    }
  };
  auto matchesAt = [&](std::size_t i) {
    for (std::size_t j = 0; j < m; ++j)
      if (!rendersAs(letters[i + j], raw[j])) return false;
    return true;
  };
  std::size_t k = 0;
  std::size_t i = 0;
  // `k` is the start of the letters not yet handed on. Splitting "xandy" at "and" has n = 5 and m
  // = 3: the match at i = 1 moves x, adds the split word and sets i and k to 4, where the loop
  // ends and y remains. Matches do not overlap, so "aaa" cut at "aa" gives "aa" and "a".
  while (i + m <= n) {
    if (matchesAt(i)) {
      // A match at the very start, or right after another, has nothing before it; the test avoids
      // adding an empty word.
      if (k < i) moveRange(k, i);
      top.add(split->clone());
      i += m;
      k = i;
    } else {
      ++i;
    }
  }
  // A match moves `k` to at least m, which is 1 or more, so 0 means there was none and the word
  // passes through unchanged.
  if (k == 0) {
    top.add(w.release());
    return;
  }
  // What follows the last match becomes a word of its own. The matched letters still belong to `w`
  // and are destroyed with it.
  if (k < n) moveRange(k, n);
}

}  // namespace

void Text::readFrom(const std::string& text, const std::string& splitWord) {
  clear();
  // An empty text gives no words, and the split word is then not examined.
  if (text.empty()) return;

  // The runtime's buffer reads the bytes in place, which a string stream would copy.
  antlr::CharInputBuffer input(reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
                               text.size());
  valuelexer lexer(input);
  lexer.setFilename(readerName);
  valueparser parser(lexer);
  parser.setFilename(readerName);
  // Must come before setSplitWord, because setText switches splitting off.
  parser.setText(this);
  // Stands outside the try, so the std::invalid_argument for a bad split word reaches the caller
  // as it is.
  if (!splitWord.empty()) parser.setSplitWord(splitWord);
  try {
    // The actions append to this text as they go, and nothing clears it after a failure, so words
    // added before the error stay.
    parser.parse();
  } catch (const antlr::ANTLRException& e) {
    // The parser's own failures and the lexer's (wrapped as token stream failures) both
    // render as file name, line, column and description.
    throw parsing_error(e.toString());
  }
}

// ---- Translation

Letter* Text::translatedCopy(const Letter& l, const Dictionary& dict) {
  const PseudoLetter* g = l.asPseudo();
  // Only groups need work here; other letters are plain copies.
  if (!g) return l.clone();
  std::unique_ptr<PseudoLetter> copy(new PseudoLetter);
  *copy->text_ = *g->text_;
  // Has to precede translate, which looks at one word at a time: in {\' e} the command and its
  // argument are two words until they are joined. Joining happens only inside groups, level by
  // level as translate descends, and the outermost text is left as it is.
  copy->text_->joinAccentArguments(dict);
  copy->text_->translate(dict);
  return copy.release();
}

// Looks at pairs, letter i - 1 as a possible command and letter i as its argument, so a letter is
// dealt with one round late and the last one after the loop. For \'ea the first round writes the
// accented e, the second skips the used e, and the a is added at the end.
Word* Text::translatedWord(const Word& w, const Dictionary& dict) {
  std::unique_ptr<Word> n(new Word);
  const std::uint32_t count = w.nbLetters();
  if (count == 0) return n.release();
  // Set when letter i has been used as an argument. The next round, which would see it as `prev`,
  // skips it, and so does the final step if it was the last letter.
  bool consumed = false;
  for (std::uint32_t i = 1; i < count; ++i) {
    if (consumed) {
      consumed = false;
      continue;
    }
    const Letter& prev = *w[i - 1];
    if (const TokenLetter* command = prev.asToken()) {
      // Stripping braces gives \'e and \'{e} the same key. Commands are kept, so the argument \i
      // is looked up as "\i".
      auto found = dict.find(std::make_pair(command->token(), w[i]->content(BracesStripped)));
      if (found != dict.end()) {
        // A replacement may have several bytes, and each becomes a letter: é in UTF-8 gives two
        // SingleLetters.
        for (char c : found->second) n->add(new SingleLetter(c));
        consumed = true;
      }
    } else {
      n->add(translatedCopy(prev, dict));
    }
  }
  // A group ending the word is translated like any other, so Andr{\'e} loses its accent
  // command too.
  if (!consumed) n->add(translatedCopy(*w[count - 1], dict));
  return n.release();
}

void Text::joinAccentArguments(const Dictionary& dict) {
  // Written as i + 1 < size because size - 1 would wrap around for a text without words.
  for (std::size_t i = 0; i + 1 < words_.size();) {
    std::vector<Letter*>& letters = TextAccess::letters(*words_[i]);
    std::vector<Letter*>& next = TextAccess::letters(*words_[i + 1]);
    const TokenLetter* accent = letters.empty() ? nullptr : letters.back()->asToken();
    bool joins = false;
    if (accent != nullptr && !next.empty()) {
      const Letter* argument = next.front();
      const SingleLetter* single = argument->asSingle();
      const char c = single != nullptr ? single->character() : '\0';
      // Only an ASCII letter or one of the commands \i and \j can be drawn across a blank; a group
      // cannot, so \' {e} stays two words.
      const bool letter = single != nullptr
                              ? (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                              : argument->isTheToken("i") || argument->isTheToken("j");
      // Words are joined only where the dictionary has the pair, so other commands keep the blank
      // after them.
      joins = letter &&
              dict.count(std::make_pair(accent->token(), argument->content(BracesStripped))) > 0;
    }
    if (!joins) {
      // Reached only without a join. After one, `i` stays where it is, since the lengthened word
      // may itself end in a command that takes the next word's letter.
      ++i;
      continue;
    }
    letters.insert(letters.end(), next.begin(), next.end());
    // The letters now belong to the first word. The second must forget them before it is deleted,
    // or it would destroy them.
    next.clear();
    delete words_[i + 1];
    words_.erase(words_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

void Text::translate(const Dictionary& dict) {
  // The new words are built aside and the old ones cleared only afterwards, so an exception during
  // translation leaves the text unchanged and frees the finished words. Each word yields one word,
  // so their number stays the same.
  std::vector<std::unique_ptr<Word>> translated;
  translated.reserve(words_.size());
  for (const Word* w : words_) translated.emplace_back(translatedWord(*w, dict));
  clear();
  for (auto& w : translated) add(w.release());
}

const Dictionary& isoaccents() {
  // Built on the first call and shared from then on; C++ makes this initialisation safe between
  // threads.
  static const Dictionary dict = [] {
    struct Row {
      const char* command;
      const char* arguments;
      const char* bytes;
    };
    // The last two strings of a row run in step, arguments[i] becoming bytes[i], so they must have
    // equal length. In the first row E at index 1 gives the byte \xC8.
    static const Row rows[] = {
        {"`", "AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"},
        {"'", "AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD"},
        {"^", "AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB"},
        {"~", "ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5"},
        {"\"", "AEIOUaeiou", "\xC4\xCB\xCF\xD6\xDC\xE4\xEB\xEF\xF6\xFC"},
        {"r", "Aa", "\xC5\xE5"},
        {"c", "Cc", "\xC7\xE7"},
        {"A", "AE", "\xC5\xC6"},
        {"a", "ae", "\xE5\xE6"},
        {"s", "s", "\xDF"},
    };
    Dictionary d;
    for (const Row& row : rows)
      for (std::size_t i = 0; row.arguments[i] != '\0'; ++i)
        d[{row.command, std::string(1, row.arguments[i])}] = std::string(1, row.bytes[i]);
    return d;
  }();
  return dict;
}

}  // namespace zelbib

// ---- Actions of the value parser

void valueparser::setText(zelbib::Text* t) {
  // The bottom of the stack is the text being read; openGroup puts the texts of groups on top of
  // it.
  textStack_.push_back(t);
  splitWord_ = nullptr;
  splitRaw_.clear();
}

void valueparser::setSplitWord(const std::string& s) {
  const zelbib::SplitWord& parsed = zelbib::parsedSplitWord(s);
  // Copied, since a later call on this thread may replace the cached word. splitWord_ points into
  // this copy, so it has to be set after the assignment.
  splitText_ = parsed.text;
  splitRaw_ = parsed.raw;
  // Null for an empty split word, which makes appendSplit pass words on uncut.
  splitWord_ = splitRaw_.empty() ? nullptr : splitText_.words()[0];
}

void valueparser::openGroup(zelbib::PseudoLetter* g, const antlr::RefToken& brace) {
  // The stack also holds the outermost text, so d open groups make a size of d + 1. A group is
  // thus refused once kMaxBraceDepth groups are already open; with a limit of 2 the third nested
  // brace throws, before its text is pushed.
  if (textStack_.size() > zelbib::kMaxBraceDepth)
    throw antlr::RecognitionException(zelbib::braceDepthMessage(), getFilename(), brace->getLine(),
                                      brace->getColumn());
  // From here on finished words go to the group's own text, which `g` continues to own, so `g`
  // must live as long as its text is on the stack.
  textStack_.push_back(&zelbib::TextAccess::nested(*g));
}

// Takes over a finished word and adds it, cut where needed, to the innermost open text. The stack
// must not be empty, so setText has to be called first.
void valueparser::split(std::unique_ptr<zelbib::Word> w) {
  zelbib::appendSplit(*textStack_.back(), std::move(w), splitWord_, splitRaw_);
}
