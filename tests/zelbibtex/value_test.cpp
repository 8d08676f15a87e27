// Tests of the text model, the value grammar and accent translation.
#include "zelbibtex/value.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "text_dump.h"
#include "zelbibtex/base.h"

namespace zelbib {
namespace {

// The text {\'E}va Nord, built by hand around a parsed group.
Text evaNord() {
  // The accented letter comes from the parser because it is a whole brace group. The rest of the
  // name is built letter by letter, so the rendering checks depend on parsing for that group
  // alone.
  Text group;
  group.readFrom("{\\'E}", "");
  Text t;
  Word* eva = t.add(nullptr);
  // Indexing goes from text to word to letter, so this is the group {\'E} itself. It is cloned
  // because group is destroyed when the function returns, while the letter must live on in the
  // returned text.
  eva->add((*group[0])[0]->clone());
  eva->add(new SingleLetter('v'));
  eva->add(new SingleLetter('a'));
  Word* nord = t.add(new Word);
  for (char c : std::string("Nord")) nord->add(new SingleLetter(c));
  return t;
}

TEST(ValueTest, RendersWithEachOption) {
  const Text t = evaNord();
  // One set of options, with what the first word and the whole text must render to under it.
  struct Case {
    int options;
    const char* word;
    const char* text;
  };
  // The value 3 sets both strippings at once: {\'E}va loses its braces and the command \', leaving
  // Eva. With one stripping, the other part of the markup stays.
  const Case cases[] = {
      {Raw, "{\\'E}va", "{\\'E}va Nord"},
      {BracesStripped, "\\'Eva", "\\'Eva Nord"},
      {CommandStripped, "{E}va", "{E}va Nord"},
      {3, "Eva", "Eva Nord"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ContentOptions o = static_cast<ContentOptions>(c.options);
    EXPECT_EQ(t[0]->content(o), c.word);
    EXPECT_EQ(t.content(o), c.text);
    EXPECT_TRUE(t.hasContent(c.text, o));
    // One extra blank at the end must spoil the match, so hasContent has to compare the full
    // rendering and not accept a mere beginning.
    EXPECT_FALSE(t.hasContent(std::string(c.text) + " ", o));
  }
}

TEST(ValueTest, RendersEmptyPartsAndLoneCommands) {
  const Text empty;
  const Word emptyWord;
  Text group;
  group.readFrom("{}", "");
  Text command;
  command.readFrom("\\ss x", "");
  // The values 0 to 3 cover no stripping, each stripping alone and both together.
  for (int o = 0; o < 4; ++o) {
    SCOPED_TRACE(o);
    EXPECT_EQ(empty.content(static_cast<ContentOptions>(o)), "");
    EXPECT_EQ(emptyWord.content(static_cast<ContentOptions>(o)), "");
  }
  EXPECT_EQ(group.content(Raw), "{}");
  EXPECT_EQ(group.content(BracesStripped), "");
  // The first word renders as nothing once \ss is stripped, yet the blank between the two words
  // stays, so the result is " x" and not "x".
  EXPECT_EQ(command.content(CommandStripped), " x");

  Text trailing;
  trailing.add(new Word)->add(new SingleLetter('a'));
  // Adding a null pointer appends a new empty word and returns it; evaNord() relies on this too.
  // The empty word still counts as a word and still gets its separating blank, hence "a " below.
  Word* added = trailing.add(nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->nbLetters(), 0u);
  EXPECT_EQ(trailing.nbWords(), 2u);
  EXPECT_EQ(trailing.content(Raw), "a ");
}

TEST(ValueTest, LetterKindsAndTests) {
  const SingleLetter seven('7'), dot('.'), e('e'), high('\xC9');
  // A digit, a dot and a byte above ASCII are stored as SingleLetter but do not count as single
  // letters. isSingle() therefore tests the character, while asSingle() tells the type of the
  // object.
  for (const SingleLetter* l : {&seven, &dot, &high}) {
    SCOPED_TRACE(l->character());
    EXPECT_FALSE(l->isSingle());
    EXPECT_FALSE(l->isPseudo());
    EXPECT_FALSE(l->isToken());
    EXPECT_EQ(l->asSingle(), l);
  }
  EXPECT_EQ(seven.character(), '7');
  EXPECT_EQ(high.content(Raw), "\xC9");
  EXPECT_TRUE(e.isSingle());
  EXPECT_TRUE(e.isTheSingle('e'));
  EXPECT_FALSE(e.isTheSingle('E'));
  EXPECT_EQ(e.asToken(), nullptr);
  EXPECT_EQ(e.asPseudo(), nullptr);
  EXPECT_FALSE(e.isTheToken("e"));

  const TokenLetter ss("ss");
  EXPECT_TRUE(ss.isToken());
  EXPECT_TRUE(ss.isTheToken("ss"));
  EXPECT_FALSE(ss.isTheToken("SS"));
  EXPECT_EQ(ss.content(Raw), "\\ss");
  EXPECT_EQ(ss.content(BracesStripped), "\\ss");
  // A command outside braces keeps its text when just the braces are stripped, and renders as
  // nothing once commands are stripped as well.
  EXPECT_EQ(ss.content(static_cast<ContentOptions>(3)), "");
  EXPECT_TRUE(ss.hasContent("\\ss", Raw));
  EXPECT_EQ(ss.asSingle(), nullptr);
  EXPECT_FALSE(ss.isSingle());

  const PseudoLetter g;
  EXPECT_TRUE(g.isPseudo());
  EXPECT_EQ(g.asPseudo(), &g);
  // A group built without content holds an empty text rather than a null one, so callers can go
  // through text() without a check.
  ASSERT_NE(g.text(), nullptr);
  EXPECT_EQ(g.text()->nbWords(), 0u);
}

TEST(ValueTest, HasPseudoLettersLooksAtTheWordsOwnLetters) {
  struct Case {
    const char* input;
    bool expected;
  };
  // A command such as \c does not count as a pseudo letter; a brace group does, wherever it stands
  // in the word.
  const Case cases[] = {{"{x}", true}, {"a{b}c", true}, {"ab\\c", false}, {"{{x}}", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Text t;
    t.readFrom(c.input, "");
    EXPECT_EQ(t[0]->hasPseudoLetters(), c.expected);
  }
  Text nested;
  nested.readFrom("{ab}", "");
  // This walks from the outer word through its group to the inner word ab. That word lies inside a
  // group but holds none, so the answer is false.
  EXPECT_FALSE((*(*nested[0])[0]->asPseudo()->text())[0]->hasPseudoLetters());
}

TEST(ValueTest, CopiesAreDeep) {
  auto source = std::make_unique<Text>();
  source->readFrom("{Ab {c\\'o}} x", "");
  const std::string before = dump(*source);

  std::unique_ptr<Letter> groupClone((*(*source)[0])[0]->clone());
  std::unique_ptr<Word> wordClone((*source)[0]->clone());
  std::unique_ptr<Text> textClone(source->clone());
  Text copied(*source);
  Text assigned;
  // The target starts with other words, so the assignment has to replace them and not append to
  // them.
  assigned.readFrom("old words", "");
  assigned = *source;

  // The source is emptied and destroyed before the checks. A copy that still shared a word, letter
  // or nested group with it would now be changed or point at freed memory.
  source->clear();
  source.reset();

  EXPECT_EQ(dump(*groupClone->asPseudo()->text()), "[A b] [{[c \\' o]}]");
  EXPECT_EQ(dump(*wordClone), "[{[A b] [{[c \\' o]}]}]");
  EXPECT_EQ(dump(*textClone), before);
  EXPECT_EQ(dump(copied), before);
  EXPECT_EQ(dump(assigned), before);

  // Changing a copy leaves its siblings as they were.
  copied.translate(isoaccents());
  EXPECT_EQ(dump(copied), "[{[A b] [{[c <F3>]}]}] [x]");
  EXPECT_EQ(dump(*textClone), before);
}

TEST(ValueTest, SelfAssignmentKeepsContents) {
  Text t;
  t.readFrom("a {b c} \\d", "");
  const std::string before = dump(t);
  Text& alias = t;
  // An assignment that cleared its target before copying would lose the contents here, since
  // source and target are the same object.
  t = alias;
  EXPECT_EQ(dump(t), before);

  Word w(*t[1]);
  Word& wordAlias = w;
  w = wordAlias;
  EXPECT_EQ(dump(w), "[{[b] [c]}]");
}

// One reading to check. In words, brackets enclose a word, braces a group, and a letter or command
// stands as one item; high bytes appear in hex, as in <C3>. The field raw may differ from input,
// because runs of blanks shrink to one and cut words are joined by a blank.
struct ParseCase {
  const char* input;
  const char* split;
  const char* words;
  const char* raw;
};

void checkParses(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) {
    // Many cases share this helper, so the trace names the input and split word that failed.
    SCOPED_TRACE(std::string("input ") + c.input + " split " + c.split);
    Text t;
    t.readFrom(c.input, c.split);
    EXPECT_EQ(dump(t), c.words);
    EXPECT_EQ(t.content(Raw), c.raw);
  }
}

// With "," as the split word, the comma becomes a word of its own, so "Nord,Eva" and "Nord, Eva"
// read alike and both render as "Nord , Eva". The cut also applies inside a group, as the Smith
// case shows.
TEST(ValueTest, ReadsTheWorkedExamples) {
  checkParses({
      {"{\\'E}va Nord", ",", "[{[\\' E]} v a] [N o r d]", "{\\'E}va Nord"},
      {"Nord, Eva", ",", "[N o r d] [,] [E v a]", "Nord , Eva"},
      {"Nord,Eva", ",", "[N o r d] [,] [E v a]", "Nord , Eva"},
      {"a,,b", ",", "[a] [,] [,] [b]", "a , , b"},
      {"{Smith and Sons, Ltd.}", ",", "[{[S m i t h] [a n d] [S o n s] [,] [L t d .]}]",
       "{Smith and Sons , Ltd.}"},
      {"Fran\\c{c}oise", ",", "[F r a n \\c {[c]} o i s e]", "Fran\\c{c}oise"},
      {"  Eva   Nord ", ",", "[E v a] [N o r d]", "Eva Nord"},
  });
}

// A backslash does not escape a brace: \{ reads as a bare backslash command followed by a real
// group. Command names may hold letters and digits, while a sign such as ' makes a command by
// itself. Reading goes by bytes, so a two-byte UTF-8 character gives two letters, and vertical tab
// and form feed are letters, not blanks.
TEST(ValueTest, ReadsCommandsLettersAndBlanks) {
  checkParses({
      {"a\\{b\\}", "", "[a \\ {[b \\]}]", "a\\{b\\}"},
      {"ab\\", "", "[a b \\]", "ab\\"},
      {"\\", "", "[\\]", "\\"},
      {"\\AE", "", "[\\AE]", "\\AE"},
      {"\\a e", "", "[\\a] [e]", "\\a e"},
      {"\\\\x", "", "[\\\\ x]", "\\\\x"},
      {"\\12ab \\'e \\\"O", "", "[\\12ab] [\\' e] [\\\" O]", "\\12ab \\'e \\\"O"},
      {"MiXeD \\SS", "", "[M i X e D] [\\SS]", "MiXeD \\SS"},
      {"\xC3\x89mile \x7F\x03", "", "[<C3> <89> m i l e] [\x7F \x03]", "\xC3\x89mile \x7F\x03"},
      {"a\nb\r\n\tc", "", "[a] [b] [c]", "a b c"},
      {"{}", "", "[{}]", "{}"},
      {"{ a  b }", "", "[{[a] [b]}]", "{a b}"},
      {"a\x0B\x0C", "", "[a \x0B \x0C]", "a\x0B\x0C"},
  });
}

// The split word is matched letter by letter, with case, and may itself be a command or a group.
// In "aab" the match for "ab" starts at the second a, giving a and ab. In "a{,}b" the comma
// belongs to the group's text, so the outer word stays whole. An empty split word cuts nothing.
TEST(ValueTest, CutsWordsAtTheSplitWord) {
  checkParses({
      {",Nord", ",", "[,] [N o r d]", ", Nord"},
      {"Nord,", ",", "[N o r d] [,]", "Nord ,"},
      {",", ",", "[,]", ","},
      {"a{,}b", ",", "[a {[,]} b]", "a{,}b"},
      {"a{x}b{x}{y}", "{x}", "[a] [{[x]}] [b] [{[x]}] [{[y]}]", "a {x} b {x} {y}"},
      {"xababy", "ab", "[x] [a b] [a b] [y]", "x ab ab y"},
      {"aab", "ab", "[a] [a b]", "a ab"},
      {"Ab ab", "ab", "[A b] [a b]", "Ab ab"},
      {"x\\ss\\ss{y}", "\\ss", "[x] [\\ss] [\\ss] [{[y]}]", "x \\ss \\ss {y}"},
      {"Nord, Eva", "", "[N o r d ,] [E v a]", "Nord, Eva"},
  });
}

TEST(ValueTest, EmptyTextReadsAsNoWords) {
  Text t;
  t.readFrom("a b", "");
  // The old words must go even though nothing is read. The malformed split word raises no error
  // here, although the same "{" is rejected when there is text to read.
  t.readFrom("", "{");
  EXPECT_EQ(t.nbWords(), 0u);
}

void expectParsingError(const std::string& input, const std::string& message,
                        const char* wordsLeft) {
  SCOPED_TRACE("input " + input);
  Text t;
  // Stale words are loaded first, so the final dump shows that a failed reading drops the old
  // content and keeps the new words completed before the error.
  t.readFrom("stale", "");
  try {
    t.readFrom(input, ",");
    ADD_FAILURE() << "no error";
  } catch (const parsing_error& e) {
    EXPECT_EQ(std::string(e.what()), message);
    EXPECT_TRUE(e.isInline());
    EXPECT_EQ(e.line(), 0u);
  }
  EXPECT_EQ(dump(t), wordsLeft);
}

TEST(ValueTest, RejectsMalformedText) {
  const std::string at = "zelbib::Text::readFrom:";
  struct Case {
    std::string input;
    std::string message;
    const char* wordsLeft;
  };
  // Positions are line:column, counted from 1. In "a\n\tb}" the tab moves from column 1 to column
  // 9, so b is at 9 and the brace at 10. A word cut short by the error is not kept: "ab c"
  // followed by a zero byte leaves just [a b]. That input needs an explicit length, as a plain C
  // string would end at the zero.
  const Case cases[] = {
      {"   ", at + "1:4: unexpected end of file", ""},
      {"{ }", at + "1:3: unexpected token: }", ""},
      {"a}b", at + "1:2: expecting EOF, found '}'", "[a]"},
      {"}", at + "1:1: unexpected token: }", ""},
      {"{a", at + "1:3: expecting RBRACE, found ''", ""},
      {"{", at + "1:1: unexpected token: {", ""},
      {"a\rb", at + "1:3: expecting '0x0A', found ''b''", ""},
      {"x\r", at + "1:3: expecting '0x0A', found 'EOF'", ""},
      {std::string("ab c\0", 5), at + "1:5: unexpected char: 0x00", "[a b]"},
      {"a\x01", at + "1:2: unexpected char: 0x01", ""},
      {"a\x02", at + "1:2: unexpected char: 0x02", ""},
      {"a\n\tb}", at + "2:10: expecting EOF, found '}'", "[a] [b]"},
      {"Nord, Eva {x", at + "1:13: expecting RBRACE, found ''", "[N o r d] [,] [E v a]"},
  };
  for (const Case& c : cases) expectParsingError(c.input, c.message, c.wordsLeft);
}

TEST(ValueTest, RejectsBadSplitWords) {
  struct Case {
    const char* split;
    const char* message;
  };
  // A split word must parse as text and give exactly one word. Surrounding blanks do not help " ,
  // ,", which still holds two.
  const Case cases[] = {
      {"{", "{ is not a valid Text"},
      {"a}", "a} is not a valid Text"},
      {"a b", "a b is not a single word"},
      {" , ,", " , , is not a single word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.split);
    Text t;
    t.readFrom("stale", "");
    try {
      t.readFrom("a, b", c.split);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // A rejected split word also leaves the text empty: the stale words are gone and nothing of
    // "a, b" was read.
    EXPECT_EQ(t.nbWords(), 0u);
  }
}

TEST(ValueTest, LimitsGroupNesting) {
  auto nested = [](std::size_t depth) {
    return std::string(depth, '{') + "x" + std::string(depth, '}');
  };
  Text t;
  // The deepest accepted nesting must also survive rendering, copying and translating, since those
  // have to descend through the same 1000 levels.
  t.readFrom(nested(1000), ",");
  ASSERT_EQ(t.nbWords(), 1u);
  EXPECT_EQ(t.content(Raw), nested(1000));
  Text copy(t);
  copy.translate(isoaccents());
  EXPECT_EQ(copy.content(BracesStripped), "x");

  const std::string tooDeep =
      "zelbib::Text::readFrom:1:1001: braces nested too deeply (more "
      "than 1000 levels)";
  // The error points at the first brace beyond the limit, so 1001 levels fail at column 1001. With
  // "a " in front that becomes 2 + 1001 = 1003, and the finished word a is kept.
  expectParsingError(nested(1001), tooDeep, "");
  expectParsingError("a " + nested(100000),
                     "zelbib::Text::readFrom:1:1003: braces nested too "
                     "deeply (more than 1000 levels)",
                     "[a]");
  // No brace is closed here, yet the depth error is expected rather than a missing-brace one, so
  // reading has to stop at the limit instead of going on to the end.
  expectParsingError(std::string(100000, '{'), tooDeep, "");
}

TEST(ValueTest, TranslatesAccentCommands) {
  struct Case {
    const char* input;
    const char* words;
    const char* stripped;
  };
  // A command and the letter or group after it become one letter when the dictionary has the pair.
  // Without an entry the command is dropped and its group kept, as for \v{c}. A command that ends
  // its word has nothing to act on and stays, like \ss. Braces around the whole accent, as in
  // {\'E}, remain.
  const Case cases[] = {
      {"Fran\\c{c}oise", "[F r a n <E7> o i s e]", "Fran\xE7oise"},
      {"{\\'E}va", "[{[<C9>]} v a]", "\xC9va"},
      {"\\'et\\'e", "[<E9> t <E9>]", "\xE9t\xE9"},
      {"\\v{c}", "[{[c]}]", "c"},
      {"x\\ss", "[x \\ss]", "x\\ss"},
      {"\\'{e}", "[<E9>]", "\xE9"},
      {"\\'E \\'e", "[<C9>] [<E9>]", "\xC9 \xE9"},
      {"\\ss", "[\\ss]", "\\ss"},
      {"x", "[x]", "x"},
      {"Andr{\\'e}", "[A n d r {[<E9>]}]", "Andr\xE9"},
      {"\\A{E} \\AE \\s{s}", "[<C6>] [\\AE] [<DF>]", "\xC6 \\AE \xDF"},
      {"\\'\\'e", "[<E9>]", "\xE9"},
      {"\\'e\\'", "[<E9> \\']", "\xE9\\'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Text t;
    t.readFrom(c.input, "");
    // Translation may change the letters within a word but must leave the number of words alone.
    const std::uint32_t words = t.nbWords();
    t.translate(isoaccents());
    EXPECT_EQ(t.nbWords(), words);
    EXPECT_EQ(dump(t), c.words);
    EXPECT_EQ(t.content(BracesStripped), c.stripped);
  }
  Text empty;
  empty.translate(isoaccents());
  EXPECT_EQ(empty.nbWords(), 0u);
}

TEST(ValueTest, TranslatesThroughAnyDictionary) {
  Dictionary dict;
  // The key is the command name without its backslash, then the letter it applies to. The
  // replacement can have any length: "oe" becomes two letters, and the empty one removes command
  // and group, so a\x{y}b ends as [a b].
  dict[{"o", "e"}] = "oe";
  dict[{"x", "y"}] = "";
  Text t;
  t.readFrom("\\o{e}uvre a\\x{y}b", "");
  t.translate(dict);
  EXPECT_EQ(dump(t), "[o e u v r e] [a b]");
}

TEST(ValueTest, BuiltInDictionaryIsFilledOnceForAllThreads) {
  std::vector<const Dictionary*> seen(8, nullptr);
  std::vector<std::thread> threads;
  // Each thread writes its own element of seen, so no lock is needed, and the joins below make the
  // results visible before they are read. An element left null would fail the comparison.
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &isoaccents(); });
  for (std::thread& th : threads) th.join();
  for (const Dictionary* d : seen) EXPECT_EQ(d, &isoaccents());

  const Dictionary& d = isoaccents();
  // The exact size catches an entry lost or added by accident. The loop then requires replacements
  // of one byte, and the set reduces the keys to their distinct commands.
  EXPECT_EQ(d.size(), 57u);
  std::set<std::string> commands;
  for (const auto& entry : d) {
    commands.insert(entry.first.first);
    EXPECT_EQ(entry.second.size(), 1u);
  }
  EXPECT_EQ(commands, (std::set<std::string>{"`", "'", "^", "~", "\"", "r", "c", "A", "a", "s"}));
  EXPECT_EQ(d.at({"'", "y"}), "\xFD");
  EXPECT_EQ(d.at({"\"", "U"}), "\xDC");
  EXPECT_EQ(d.at({"~", "N"}), "\xD1");
  EXPECT_EQ(d.at({"`", "u"}), "\xF9");
  EXPECT_EQ(d.at({"^", "I"}), "\xCE");
  EXPECT_EQ(d.at({"r", "A"}), "\xC5");
}

}  // namespace
}  // namespace zelbib
