// Reading .bib files: commands, values, comments, lines, warnings and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bibdump.h"
#include "scratchdir.h"
#include "testfiles.h"
#include "zelbibtex/file.h"

namespace {

using zelbib::File;
using zelbib::FileEntry;
using zelbibtest::dump;

// Runs File::readFromFile on BibTeX inputs and compares three results exactly: the dumped File,
// the text printed to standard output, and the parsing_error if one was thrown. Inline inputs go
// through readText, which stores them with tempFile and hands the path to readInto; sample files
// reach readInto through `fixture`. The outcome comes back as a Read, whose path the tests need
// because warnings and errors quote it. The test owns the File, so several reads can go into one.
// Line and column numbers are part of the expectations, so changing an input's layout means
// recomputing them.
const zbtest::Fixtures fixture("zelbibtex");

// The counter gives each call its own file name, so a test can hold several inputs at once and
// tell their paths apart in messages. The directory is static and therefore outlives the single
// test.
std::string tempFile(const std::string& text) {
  static const zbtest::ScratchDir dir;
  static int counter = 0;
  std::string path = dir / (std::to_string(++counter) + ".bib");
  // Binary mode keeps "\r\n" and control bytes exactly as the test wrote them. The unnamed stream
  // is destroyed at the end of this statement, which flushes and closes the file before its path
  // is handed out.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

struct Read {
  std::string path;
  std::string warnings;
  bool failed = false;
  // Holds an empty placeholder until readInto copies a caught error over it, so its content means
  // something only when `failed` is true.
  zelbib::parsing_error error{""};
};

// Reads `path` into `f`, capturing the warnings and the failure.
Read readInto(File& f, const std::string& path, int option = File::StrictQuote) {
  Read r;
  r.path = path;
  // Warnings are printed to standard output, so they can only be checked by capturing it. The
  // capture is ended after the catch block, which lets a failed read still deliver the warnings
  // printed before the failure; googletest allows one stdout capture at a time.
  testing::internal::CaptureStdout();
  try {
    f.readFromFile(path, option);
  } catch (const zelbib::parsing_error& e) {
    r.failed = true;
    // Only parsing_error is turned into a result; another exception type passes through readInto
    // and fails the test.
    r.error = e;
  }
  r.warnings = testing::internal::GetCapturedStdout();
  return r;
}

Read readText(File& f, const std::string& text, int option = File::StrictQuote) {
  return readInto(f, tempFile(text), option);
}

TEST(ReaderTest, AcceptedCommands) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // The expected dumps are normalised: field names are lower-cased while types and keys keep their
  // case, and @string definitions come out by name instead of in input order, so `jan` then `feb`
  // is dumped as feb, jan. A second @string of the same name replaces the first, whereas preambles
  // accumulate in the order read.
  const Case cases[] = {
      {"@article{key, title = {T}}", "article(key){title={T}}"},
      {"@article(key, title = {T})", "article(key){title={T}}"},
      {"@Article{Key, Title = {T}}", "Article(Key){title={T}}"},
      {"@book{k, year = 1999,}", "book(k){year=1999}"},
      {"@misc{2001, note = {x}}", "misc(2001){note={x}}"},
      {"@misc{k, v = \"A\" # jan # {B} # 12}", "misc(k){v=\"A\" # jan # {B} # 12}"},
      {"@misc{k,a={},b={a {b} c},c={x)y}}", "misc(k){a={},b={a {b} c},c={x)y}}"},
      {"@misc{k, a = \"x {\"} y\", b = \"a \\{ b\", c = \"{\\\"}\"}",
       "misc(k){a=\"x {\"} y\",b=\"a \\{ b\",c=\"{\\\"}\"}"},
      {"@misc{k, a = {\\\"o \\% \"q\"}}", "misc(k){a={\\\"o \\% \"q\"}}"},
      {"@misc{k, Smith:2001_a.b+c'd-e = 1}", "misc(k){smith:2001_a.b+c'd-e=1}"},
      {"@string{jan = {January}}@string(feb = \"February\")",
       "@string(feb=\"February\") @string(jan={January})"},
      {"@string{jan = {January}} @string{jan = 1}", "@string(jan=1)"},
      {"@STRING{Full = jan # {1}}", "@string(Full=jan # {1})"},
      {"@preamble{{a} # {b}} @Preamble(\"c\")", "@preamble({a} # {b}) @preamble(\"c\")"},
      {"@misc{k,\ta\n=\r\n1\n}", "misc(k){a=1}"},
      // Keys run on over what real keys hold while the key is read.
      {"@misc{DBLP:journals/tcs/Smith01, a = 1}", "misc(DBLP:journals/tcs/Smith01){a=1}"},
      {"@misc{2001smith, a = 1}", "misc(2001smith){a=1}"},
      {"@misc{10.1145/1234.5678 , a = 1}", "misc(10.1145/1234.5678){a=1}"},
      {"@misc{M\xC3\xBCller2001,a=1}", "misc(M\xC3\xBCller2001){a=1}"},
      {"@misc{k@x;!~\xFF,a=1}", "misc(k@x;!~\xFF){a=1}"},
      {"", ""},
      {"no command at all", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // A new File for each case keeps macros and entries of one input out of the next one's dump.
    File f;
    Read r = readText(f, c.input);
    EXPECT_FALSE(r.failed) << r.error.what();
    EXPECT_EQ(dump(f), c.expected);
    EXPECT_EQ(r.warnings, "");
  }
}

// Inside a command, outside braced and quoted values, '%' is a comment to the end of its line
// that reads as a blank; between commands a '%' line is comment text, an '@' in it too.
TEST(ReaderTest, PercentComments) {
  struct Case {
    const char* where;
    const char* input;
    const char* kept;
    const char* comment;  // the file's trailing comment
  };
  // Each commented-out stretch hides something that would change the result if it were read. In
  // "before the closing brace" the first '}' belongs to the comment and the one on the next line
  // closes the entry; without that second brace the command would stay open.
  const Case cases[] = {
      {"a field commented out on its own line",
       "@misc{k,\n  a = {1},\n%  b = {gone},\n  c = {3}\n}", "misc(k){a={1},c={3}}", ""},
      {"after a value", "@misc{k, a = {1}, % note\n c = 2}", "misc(k){a={1},c=2}", ""},
      {"after the key's comma", "@misc{k,% note\n a = 1}", "misc(k){a=1}", ""},
      {"after the key", "@misc{k % note\n, a = 1}", "misc(k){a=1}", ""},
      {"between a name and its value", "@misc{k, a % x\n = % y\n 1 # % z\n {2}}",
       "misc(k){a=1 # {2}}", ""},
      {"after the type, in a string", "@string % x\n{s = % y\n\"v\" % z\n}", "@string(s=\"v\")",
       ""},
      {"inside braces it is data", "@misc{k, a = {50% off}}", "misc(k){a={50% off}}", ""},
      {"inside quotes it is data", "@misc{k, a = \"a%20b\"}", "misc(k){a=\"a%20b\"}", ""},
      {"before the closing brace", "@misc{k, a = 1 % }\n}", "misc(k){a=1}", ""},
      {"with a tab and a CR LF", "@misc{k, a = 1 %\tx\r\n, b = 2}", "misc(k){a=1,b=2}", ""},
      {"a commented-out entry between commands", "% @misc{old, a = 1,\n@misc{k, a = 2}",
       "misc(k){a=2}", ""},
      {"at the end of the file", "@misc{k, a = 1}\n% last", "misc(k){a=1}", "\n% last"},
      {"control bytes between commands", "x \x01\x02 y\n@misc{k, a = 1}", "misc(k){a=1}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    File f;
    Read r = readText(f, c.input);
    EXPECT_FALSE(r.failed) << r.error.what();
    EXPECT_EQ(dump(f), c.kept);
    EXPECT_EQ(f.comment(), c.comment);
  }
  // A comment that the end of the file cuts leaves the command open; the field before it stays.
  File f;
  // The only '}' sits behind the '%', so the input ends while the entry is still open.
  Read r = readText(f, "@misc{k, a = 1 % }");
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(dump(f), "misc(k){a=1}");
  // Between commands a byte 0 is comment text like any other, and goes to the next entry.
  File g;
  // The length must be given: built from the pointer alone, the string would end at the leading
  // byte 0 and be empty. The 16 bytes are that byte plus the 15 of the entry.
  EXPECT_FALSE(readText(g, std::string("\0@misc{k, a = 1}", 16)).failed);
  EXPECT_EQ(dump(g), "misc(k){a=1}");
  EXPECT_EQ(g.entries()[0].comment(), std::string(1, '\0'));
}

// A macro named inside a @string expands when that @string is defined; fields expand when
// rendered. Macros used undefined are listed with their first place.
TEST(ReaderTest, MacrosInsideMacrosExpandWhenDefined) {
  // The input separates the two moments of expansion. `tpami` takes `ieee` while it is still
  // "Institute", so the later "Changed" does not reach it. `early` uses `later` before it is
  // defined and keeps just "!", while the field `x = later` is rendered after the whole read and
  // gives "L".
  File f;
  const std::vector<zelbib::ValuePart> october = {zelbib::ValuePart(zelbib::Quoted, "October")};
  // Defined through the API before the read, which shows that macros already in the File serve
  // `@string{m = oct}` in the text.
  f.defineString("oct", october.begin(), october.end());
  Read r = readText(f,
                    "@string{ieee = \"Institute\"}\n"
                    "@string{tpami = ieee # \" Transactions\"}\n"
                    "@string{early = later # \"!\"}\n"
                    "@string{m = oct}\n"
                    "@string{ieee = \"Changed\"}\n"
                    "@string{self = \"a\"} @string{self = self # \"b\"}\n"
                    "@misc{k, journal = tpami, month = m, note = early, x = later,\n"
                    "  author = aumacro, editor = aumacro # { and } # aumacro}\n"
                    "@misc{k2, author = aumacro, y = other}\n"
                    "@string{later = \"L\"}\n");
  ASSERT_FALSE(r.failed) << r.error.what();
  const FileEntry& e = f.entries()[0];
  EXPECT_EQ(e.field("journal").value(), "Institute Transactions");
  EXPECT_EQ(e.field("month").value(), "October");
  EXPECT_EQ(e.field("note").value(), "!");
  EXPECT_EQ(e.field("x").value(), "L");
  // `self` can refer to itself because its old value "a" is expanded before the new definition
  // replaces it, giving "ab" and no endless expansion.
  EXPECT_EQ(f.stringText("self", false), "ab");
  // The parts stay as written.
  EXPECT_EQ(dump(f).find("@string(tpami=ieee # \" Transactions\")") != std::string::npos, true);
  std::vector<std::string> undefined;
  for (const File::UndefinedMacro& m : f.undefinedMacros())
    undefined.push_back(m.fileName + ":" + std::to_string(m.line) + " " + m.name + " " +
                        std::to_string(m.uses));
  EXPECT_EQ(undefined, (std::vector<std::string>{r.path + ":3 later 1", r.path + ":8 aumacro 4",
                                                 r.path + ":9 other 1"}));
}

// Files read one after the other into one bibliography: the macros of an earlier file serve the
// later ones, and undefined macros name the file of their first use.
TEST(ReaderTest, SeveralFilesIntoOneBibliography) {
  File f;
  const std::string abbrev =
      tempFile("@string{ieee = \"IEEE\"}\n@string{tpami = ieee # \" PAMI\"}\n");
  const std::string papers = tempFile("\n@misc{k, journal = tpami, note = nowhere}\n");
  ASSERT_FALSE(readInto(f, abbrev).failed);
  ASSERT_FALSE(readInto(f, papers).failed);
  EXPECT_EQ(f.entries()[0].field("journal").value(), "IEEE PAMI");
  const std::vector<File::UndefinedMacro> undefined = f.undefinedMacros();
  ASSERT_EQ(undefined.size(), 1u);
  EXPECT_EQ(undefined[0].name, "nowhere");
  EXPECT_EQ(undefined[0].fileName, papers);
  EXPECT_EQ(undefined[0].line, 2u);
}

// Enough entries for the undefined macros to be looked for side by side: the same first uses and
// counts as on one thread, a macro's first use in a later file or block included.
TEST(ReaderTest, UndefinedMacrosDoNotDependOnTheThreads) {
  File f;
  std::string first, second;
  for (int i = 0; i < 12000; ++i) {
    first += "@misc{a" + std::to_string(i) + ", note = m" + std::to_string(i % 37) + "}\n";
    second += "@misc{b" + std::to_string(i) + ", note = late" + std::to_string(i % 5) +
              ", year = m" + std::to_string((i * 7) % 41) + "}\n";
  }
  ASSERT_FALSE(readInto(f, tempFile(first)).failed);
  ASSERT_FALSE(readInto(f, tempFile(second)).failed);
  // Flattens file, line, name and count into strings, so that comparing two lists also compares
  // their order.
  auto listed = [&](unsigned threads) {
    std::vector<std::string> out;
    for (const File::UndefinedMacro& m : f.undefinedMacros(threads))
      out.push_back(m.fileName + ":" + std::to_string(m.line) + " " + m.name + " " +
                    std::to_string(m.uses));
    return out;
  };
  // The single-threaded list is the reference. Its size is asserted first, 41 `m` names plus 5
  // `late` names, so that the later comparisons cannot pass on empty lists.
  const std::vector<std::string> one = listed(1);
  ASSERT_EQ(one.size(), 41u + 5u);
  EXPECT_EQ(listed(4), one);
  EXPECT_EQ(listed(0), one);
}

// A failure either carries file, line and column (parser errors) or is one inline text that
// starts with them (lexer errors).
TEST(ReaderTest, RejectedCommands) {
  // For an inline error `message` is only what follows the path, and line and column stay 0
  // because the position is inside the text. Otherwise `message` is the complete text and the
  // position is held separately.
  struct Case {
    const char* input;
    bool isInline;
    const char* message;
    unsigned line, column;
    const char* kept;
  };
  // Columns here come out one above a byte count from 1: the '}' of `@misc{k}` is the eighth byte
  // and is expected in column 9. What is kept depends on when the reader fails: `a = {x} b` has
  // already stored `a` when the parser meets `b`, but in `a = 1 \x01` the lexer fails while
  // looking past the 1, before the field is stored.
  const Case cases[] = {
      {"@misc{k}", false, "expecting COMA, found '}'", 1, 9, ""},
      {"@misc{k,}", false, "expecting NAME, found '}'", 1, 10, "misc(k){}"},
      {"@misc{, title = {T}}", false, "unexpected token: ,", 1, 8, ""},
      {"@misc(k, note = {x}}", false, "expecting RPARENTHESIS, found '}'", 1, 21,
       "misc(k){note={x}}"},
      {"@misc{k, a = {x} b = {y}}", false, "unexpected token: b", 1, 19, "misc(k){a={x}}"},
      {"@misc{k, a = {x} # }", false, "unexpected token: }", 1, 21, "misc(k){}"},
      {"@misc{k, a = {x \\} y}}", false, "unexpected token: y", 1, 21, "misc(k){a={x \\}}"},
      {"@stringent{x = 1}", false, "unexpected token: ent", 1, 9, ""},
      {"@misc{k, a = 1}\n@ article{k, a = 1}", true, ":2:3: unexpected char: ' '", 0, 0,
       "misc(k){a=1}"},
      {"@in-proceedings{k, a = 1}", true, ":1:5: unexpected char: '-'", 0, 0, ""},
      {"@misc{k, year = 2001smith}", false, "unexpected token: smith", 1, 22, "misc(k){year=2001}"},
      {"@misc{k, a = \"x } y\"}", true, ":1:18: expecting ''\"'', found ''}''", 0, 0, "misc(k){}"},
      {"@misc{k, a = \"x", true, ":1:17: expecting ''\"'', found 'EOF'", 0, 0, "misc(k){}"},
      {"@misc{k, a = {x", true, ":1:17: expecting ''}'', found 'EOF'", 0, 0, "misc(k){}"},
      {"@misc{k, a = 1\r}", true, ":1:17: expecting '0x0A', found ''}''", 0, 0, "misc(k){}"},
      {"@misc{k/x\xC3\xA9, a = \xC3\xA9}", true, ":1:19: unexpected char: 0xC3", 0, 0,
       "misc(k/x\xC3\xA9){}"},
      {"@misc{k, a = 1 \x01}", true, ":1:17: unexpected char: 0x01", 0, 0, "misc(k){}"},
      {"@misc{k, a = 1 % \x01\n}", true, ":1:19: unexpected char: 0x01", 0, 0, "misc(k){}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    File f;
    Read r = readText(f, c.input);
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.error.isInline(), c.isInline);
    if (c.isInline) {
      // The right side is a std::string, so EXPECT_EQ compares contents. In the other branch both
      // sides are character pointers, and EXPECT_STREQ is needed to avoid comparing addresses.
      EXPECT_EQ(r.error.what(), r.path + c.message);
      EXPECT_EQ(r.error.fileName(), "");
    } else {
      EXPECT_STREQ(r.error.what(), c.message);
      EXPECT_EQ(r.error.fileName(), r.path);
    }
    EXPECT_EQ(r.error.line(), c.line);
    EXPECT_EQ(r.error.column(), c.column);
    EXPECT_EQ(dump(f), c.kept);
    EXPECT_EQ(f.comment(), "");
  }
}

TEST(ReaderTest, ReadsAFileWithEveryKindOfCommand) {
  File f;
  Read r = readInto(f, fixture("valid/entries.bib"));
  ASSERT_FALSE(r.failed) << r.error.what();
  EXPECT_EQ(dump(f),
            "Article(velt2014){author={Arno Velt and {Ludo} van Berkel},journal=jcg,"
            "month=jan,title={A} # \" and \" # {B},year=2014} "
            "book(berkel2016){publisher=acm # {, Inc.},title=\"Graphs\"} "
            "@string(acm={ACM} # \" Press\") @string(jcg=\"Journal of Computational Graphs\") "
            "@preamble(\"\\newcommand{\\noopsort}[1]{}\" # {x}) @preamble({second})");

  const FileEntry& velt = f.entries()[0];
  EXPECT_EQ(velt.line(), 8);
  // Lookup uses the lower-case name, while name() returns the spelling found in the file.
  EXPECT_EQ(velt.field("author")->name(), "Author");
  EXPECT_EQ(velt.field("author")->line(), 9);
  EXPECT_EQ(velt.field("journal").value(), "Journal of Computational Graphs");
  EXPECT_EQ(velt.field("title").value(), "A and B");
  // `jan` is not among the macros the dump lists, and an undefined macro renders as empty text.
  EXPECT_EQ(velt.field("month").value(), "");
  EXPECT_EQ(f.entries()[1].field("publisher").value(), "ACM Press, Inc.");
  EXPECT_EQ(f.entries()[1].line(), 16);
  // The parts of both preambles are joined in file order with nothing between them, hence "x"
  // directly followed by "second".
  EXPECT_EQ(f.preamble(), "\\newcommand{\\noopsort}[1]{}xsecond");

  // @string and @preamble leave the free text to the next entry.
  EXPECT_EQ(velt.comment(),
            "% Free text before the first command is comment.\n\n\n\n\n"
            "Text between commands, with a\nblank line above.\n");
  EXPECT_EQ(f.entries()[1].comment(), "\n@COMMENT{this brace text is comment too}\n");
  EXPECT_EQ(f.comment(), "\n\nTrailing text.\n");

  EXPECT_EQ(r.warnings, "Warning--multiple field title in berkel2016 -> extra ignored-- in " +
                            r.path + ", line 16\n");
}

TEST(ReaderTest, CommentWordInAnyCaseIsFreeText) {
  struct Case {
    const char* input;
    const char* entries;
    const char* comment;
  };
  // Free text goes to the entry that follows it, and stays as the file's own comment only when no
  // entry follows. The braces of @comment protect nothing: in `mail me@misc{k, a = 1} tail}` the
  // inner @misc is read as an entry and " tail}" is left over. `@commentary` is free text as well,
  // unlike `@stringent`, which is rejected.
  const Case cases[] = {
      {"@COMMENT{x} @misc{k, a = 1}", "misc(k){a=1}", ""},
      {"@Comment{x}", "", "@Comment{x}"},
      {"@commentary{x}", "", "@commentary{x}"},
      {"@comment{mail me@misc{k, a = 1} tail}", "misc(k){a=1}", " tail}"},
      {"@comment", "", "@comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    File f;
    Read r = readText(f, c.input);
    ASSERT_FALSE(r.failed) << r.error.what();
    EXPECT_EQ(dump(f), c.entries);
    EXPECT_EQ(f.comment(), c.comment);
  }
  File f;
  readText(f, "a\r\n@COMMENT{x} @misc{k, a = 1}");
  EXPECT_EQ(f.entries()[0].comment(), "a\r\n@COMMENT{x} ");
}

TEST(ReaderTest, LineNumbersRunThroughFreeTextAndCrLf) {
  File f;
  // The expectations below rely on the fixture keeping its "\r\n" line ends; an editor or checkout
  // that converts them breaks both the values and the line numbers.
  Read r = readInto(f, fixture("valid/crlf.bib"));
  ASSERT_FALSE(r.failed) << r.error.what();
  ASSERT_EQ(f.entries().size(), 2u);
  const FileEntry& a = f.entries()[0];
  EXPECT_EQ(a.line(), 1);
  EXPECT_EQ(a.field("note")->line(), 2);
  EXPECT_EQ(a.field("note").value(), "x\r\ny");
  // Inside braces only '\n' counts; inside quotes '\r' and '\n' count apart.
  EXPECT_EQ(a.field("title")->line(), 4);
  EXPECT_EQ(a.field("title").value(), "p\r\nq");
  // The "\r\n" inside the quoted title moves the count on by two, which this line number and the
  // later ones include.
  EXPECT_EQ(a.field("year")->line(), 7);
  EXPECT_EQ(f.entries()[1].line(), 11);
  EXPECT_EQ(f.entries()[1].comment(), "\r\nfree\r\n\r\n");
  EXPECT_EQ(f.comment(), "\r\n");

  File g;
  Read bad = readText(g, "\n\n  free\n\n@misc{k,\n\n a = 1 b = 2}");
  ASSERT_TRUE(bad.failed);
  EXPECT_EQ(bad.error.line(), 7u);
  EXPECT_EQ(bad.error.column(), 8u);
}

TEST(ReaderTest, QuoteComplianceDecidesAboutEscapedQuotes) {
  const std::string path = fixture("valid/escaped-quote.bib");
  {
    File f;
    Read r = readInto(f, path, File::StrictQuote);
    ASSERT_TRUE(r.failed);
    EXPECT_FALSE(r.error.isInline());
    EXPECT_EQ(r.error.fileName(), path);
    EXPECT_EQ(r.error.line(), 2u);
    EXPECT_EQ(r.error.column(), 14u);
    EXPECT_STREQ(r.error.what(),
                 "BibTeX compliance does not allow escaped double quotes (\\\") in double quoted "
                 "field values (field = \"a value\"). Use braces instead (field = {a \" in value} "
                 "or field=\" a {\"} in value\")");
    // The entry is already in the File when its first field fails, so it remains after the error.
    EXPECT_EQ(f.entries().size(), 1u);
  }
  const std::string warning =
      "Warning--Strict BibTeX would not accept escaped double quotes in double quoted field "
      "values-- in " +
      path + ", line 2\n";
  // Only the two lowest bits choose the treatment of quotes: 5 & 3 is 1, so option 5 must behave
  // like option 1.
  for (int option : {1, 2, 3, 5}) {
    SCOPED_TRACE(option);
    File f;
    Read r = readInto(f, path, option);
    ASSERT_FALSE(r.failed) << r.error.what();
    EXPECT_EQ(dump(f), "misc(k){a=\"say \\\"hi\\\" now\",b=\"x {\\\"} y\"}");
    // The warning is printed once per escaped quote, so `say \"hi\" now` gives two. The quote in
    // `b` stands inside braces and gives none.
    EXPECT_EQ(r.warnings, (option & 3) == File::WarnQuote ? warning + warning : "");
  }
}

TEST(ReaderTest, RepeatedFieldsKeepTheFirstValueAndWarn) {
  File f;
  // Field names are matched without regard to case, but each warning shows the ignored field's own
  // spelling and line.
  Read r = readText(f, "@misc{k,\n title = {A},\n Title = {B},\n TITLE = {C}, year = 1}");
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(dump(f), "misc(k){title={A},year=1}");
  EXPECT_EQ(f.entries()[0].field("title")->line(), 2);
  EXPECT_EQ(r.warnings, "Warning--multiple field Title in k -> extra ignored-- in " + r.path +
                            ", line 3\nWarning--multiple field TITLE in k -> extra ignored-- in " +
                            r.path + ", line 4\n");
}

TEST(ReaderTest, FailureKeepsWhatWasRead) {
  struct Case {
    const char* file;
    bool isInline;
    const char* kept;
    const char* lastComment;
  };
  // An entry cut short gets no comment.
  const Case cases[] = {
      {"invalid/missing-comma.bib", false,
       "misc(one){year=1} misc(two){title={T},year=2} @string(m={M})", ""},
      {"invalid/control-byte.bib", true, "misc(one){year=1} misc(two){}", ""},
      {"invalid/unterminated.bib", true, "misc(one){year=1} misc(two){}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    File f;
    // A comment set beforehand shows that a failed read leaves the file's trailing comment
    // untouched instead of clearing it.
    f.setComment("kept");
    Read r = readInto(f, fixture(c.file));
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.error.isInline(), c.isInline);
    EXPECT_EQ(dump(f), c.kept);
    EXPECT_EQ(f.comment(), "kept");
    EXPECT_EQ(f.entries().back().comment(), c.lastComment);
  }
}

TEST(ReaderTest, MissingOrEmptyFileReadsAsEmpty) {
  // A path that cannot be opened is expected to give the same result as an empty file: no
  // exception and nothing added.
  for (std::string path : {std::string("/nonexistent/none.bib"), tempFile("")}) {
    SCOPED_TRACE(path);
    File f;
    Read r = readInto(f, path);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(dump(f), "");
    EXPECT_EQ(f.comment(), "");
  }
}

TEST(ReaderTest, ReadingAddsToWhatTheFileHolds) {
  File f;
  // The results of both reads are dropped, because a failure would show up as a missing entry in
  // the dump.
  readText(f, "@misc{a, x = 1}");
  readText(f, "@misc{b, x = 2}");
  EXPECT_EQ(dump(f), "misc(a){x=1} misc(b){x=2}");
}

TEST(ReaderTest, DeepBraceNestingFailsCleanly) {
  const std::string deep(100000, '{');
  struct Case {
    std::string input;
    unsigned column;
  };
  const Case cases[] = {
      {"@misc{a, x = 1}\n@misc{k, a = " + deep + "}", 1015},
      {"@misc{a, x = 1}\n@misc{k, a = \"" + deep + "\"}", 1016},
  };
  for (const Case& c : cases) {
    // Thirty characters keep 100000 braces out of a failure message and still tell the cases
    // apart, since the thirtieth is '{' in one and '"' in the other.
    SCOPED_TRACE(c.input.substr(0, 30));
    File f;
    Read r = readText(f, c.input);
    ASSERT_TRUE(r.failed);
    EXPECT_FALSE(r.error.isInline());
    EXPECT_STREQ(r.error.what(), "braces nested too deeply (more than 1000 levels)");
    EXPECT_EQ(r.error.fileName(), r.path);
    EXPECT_EQ(r.error.line(), 2u);
    EXPECT_EQ(r.error.column(), c.column);
    EXPECT_EQ(dump(f), "misc(a){x=1} misc(k){}");
  }
  // These 999 levels plus the field's own braces make exactly 1000 in `a`, the deepest nesting
  // accepted. In `b` the quotes add no level, so it stays one below the limit.
  const std::string levels(999, '{'), closing(999, '}');
  File f;
  Read r =
      readText(f, "@misc{k, a = {" + levels + closing + "}, b = \"" + levels + closing + "\"}");
  EXPECT_FALSE(r.failed) << r.error.what();
  EXPECT_EQ(f.entries()[0].field("a").value(), levels + closing);
}

// The reader holds a window of the file; lookahead, guesses and values across its edges and
// files many windows long read as any other.
TEST(ReaderTest, LongFilesReadAcrossTheInputWindow) {
  // Varying the padding slides the text past offset 65536 one byte at a time. With pad 0 that
  // offset holds the '@' of @COMMENT, with pad 9 the '@' of @misc, and with pad 11 the 'i' after
  // it.
  for (size_t pad = 0; pad < 12; ++pad) {
    SCOPED_TRACE(pad);
    std::string comment(65536 - pad, 'x');
    File f;
    // AcceptQuote is required because the value holds an escaped quote outside braces, which the
    // strict setting rejects.
    Read r = readText(f, comment + "@COMMENT @misc{k, a = \"q\\\"{\\\"}\"}", File::AcceptQuote);
    ASSERT_FALSE(r.failed) << r.error.what();
    ASSERT_EQ(f.entries().size(), 1u);
    EXPECT_EQ(f.entries()[0].comment(), comment + "@COMMENT ");
    EXPECT_EQ(f.entries()[0].field("a").value(), "q\\\"{\\\"}");
  }

  std::string text;
  const int count = 4000;
  // Note lengths cycle from 0 to 199, so entries differ in size and meet window edges at different
  // places. The whole text comes to 626,670 bytes.
  for (int i = 0; i < count; ++i) {
    text += "% entry " + std::to_string(i) + "\n@misc{key" + std::to_string(i) + ",\n  note = {" +
            std::string(static_cast<size_t>(i % 200), 'v') + "},\n  year = \"" + std::to_string(i) +
            "\"}\n";
  }
  File f;
  Read r = readText(f, text);
  ASSERT_FALSE(r.failed) << r.error.what();
  ASSERT_EQ(f.entries().size(), static_cast<size_t>(count));
  for (int i = 0; i < count; i += 97) {
    const FileEntry& e = f.entries()[static_cast<size_t>(i)];
    EXPECT_EQ(e.key(), "key" + std::to_string(i));
    EXPECT_EQ(e.line(), 4 * i + 2);
    EXPECT_EQ(e.field("note").value().size(), static_cast<size_t>(i % 200));
    EXPECT_EQ(e.field("year").value(), std::to_string(i));
    // The newline after the previous entry's closing brace is free text and opens this entry's
    // comment; the first entry has none before it.
    EXPECT_EQ(e.comment(),
              (i == 0 ? "" : "\n") + std::string("% entry ") + std::to_string(i) + "\n");
  }
}

// Any bytes either read or fail with parsing_error; nothing crashes or hangs.
TEST(ReaderTest, ArbitraryBytesNeverEscapeAsOtherFailures) {
  const std::string alphabet = "@{}()\"\\=#,% \n\r\tab1:/\x01\xC3\xA9";
  const std::string words[] = {"@misc{k, a = ", "@string{", "@preamble(", "@comment", "}"};
  // The fixed seed makes each run produce the same 500 inputs, so a failing round can be repeated.
  std::mt19937 random(20260101);
  for (int round = 0; round < 500; ++round) {
    std::string input;
    int length = static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i) {
      // About one piece in eight is a whole command opening or a brace, since single random
      // characters would rarely spell a command and the input would mostly stay free text.
      if (random() % 8 == 0)
        input += words[random() % 5];
      else
        input += alphabet[random() % alphabet.size()];
    }
    SCOPED_TRACE(input);
    File f;
    testing::internal::CaptureStdout();
    try {
      // Reading successfully and throwing parsing_error both pass. Another exception type leaves
      // the test body, and googletest reports it as a failure along with the traced input.
      f.readFromFile(tempFile(input), static_cast<int>(random() % 3));
    } catch (const zelbib::parsing_error&) {
    }
    // The printed text is discarded, but the capture has to be ended here before the next round
    // starts its own.
    testing::internal::GetCapturedStdout();
  }
}

}  // namespace
