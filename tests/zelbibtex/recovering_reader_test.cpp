// Reading on after errors: where reading starts again, what is kept, lines and warnings.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bibdump.h"
#include "scratchdir.h"
#include "testfiles.h"
#include "zelbibtex/file.h"

namespace {

using zelbib::File;
using zelbibtest::dump;

// Checks a read that goes on after errors instead of stopping at the first one. The tests take a
// fixture file or have tempFile write one, read it through recover, and compare the resulting File
// with an expected dump and the collected errors with expected messages, lines or counts. The
// recover helper also captures stdout, because the reader prints its warnings there. Lines and
// columns in the expectations depend on the exact bytes of the inputs, so a line or space added to
// an input shifts the numbers expected for it.
const zbtest::Fixtures fixture("zelbibtex");

std::string tempFile(const std::string& text) {
  // Static, so the calls of one run share the directory and the counter: the files are named
  // 1.bib, 2.bib and so on, and no input overwrites an earlier one.
  static const zbtest::ScratchDir dir;
  static int counter = 0;
  std::string path = dir / (std::to_string(++counter) + ".bib");
  // Binary mode keeps carriage returns and line feeds exactly as the test wrote them. The stream
  // is a temporary, so it is flushed and closed at the end of this statement, before a reader
  // opens the path.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

struct Read {
  std::vector<zelbib::parsing_error> errors;
  std::string warnings;
};

Read recover(File& f, const std::string& path, int option = File::StrictQuote) {
  Read r;
  // Googletest allows one stdout capture at a time, so this one must end, through
  // GetCapturedStdout, before a test starts another.
  testing::internal::CaptureStdout();
  r.errors = f.readFromFileRecovering(path, option);
  r.warnings = testing::internal::GetCapturedStdout();
  return r;
}

// "line:column message" of a located error, the message alone of an inline one.
std::vector<std::string> described(const std::vector<zelbib::parsing_error>& errors) {
  std::vector<std::string> out;
  for (const zelbib::parsing_error& e : errors) {
    out.push_back(e.isInline() ? std::string(e.what())
                               : std::to_string(e.line()) + ":" + std::to_string(e.column()) + " " +
                                     e.what());
  }
  return out;
}

TEST(RecoveringReaderTest, EachErrorCostsItsEntryOnly) {
  const std::string path = fixture("invalid/three-errors.bib");
  File f;
  Read r = recover(f, path);
  EXPECT_EQ(
      described(r.errors),
      (std::vector<std::string>{
          "19:3 unexpected token: year; entry nocomma kept title, lost 1 field after line 19",
          "25:9 expecting EQUAL, found 'Field without its equals sign'; entry noequal kept no "
          "field, lost 1 field after line 25"}));
  for (const zelbib::parsing_error& e : r.errors) EXPECT_EQ(e.fileName(), path);
  // The broken entries keep the fields read before their error.
  EXPECT_EQ(dump(f),
            "article(good1){title={First},year=2001} "
            "article(stray){title={Stray comment line},year=2002} article(good2){title={Second}} "
            "article(nocomma){title={Missing comma}} "
            "article(good3){title={Third, indented by a tab}} article(noequal){} "
            "article(good4){title=later} @string(later=\"L\")");
  std::vector<int> lines;
  for (const auto& e : f.entries()) lines.push_back(e.line());
  EXPECT_EQ(lines, (std::vector<int>{2, 7, 13, 17, 22, 24, 28}));
  // The skipped bytes are nobody's comment; the last read sets the file's.
  EXPECT_EQ(f.entries()[2].comment(), "\n\n");
  EXPECT_EQ(f.entries()[4].comment(), "");
  EXPECT_EQ(f.entries()[6].comment(), "\n");
  // The dump shows the reference, title=later, while value() gives the text of the @string, so the
  // name still resolves in spite of the broken entries.
  EXPECT_EQ(f.entries()[6].field("title").value(), "L");
  EXPECT_EQ(f.comment(), "\ntrailing text\n");
}

TEST(RecoveringReaderTest, ReadingStartsAgainAtTheNextLineThatBeginsWithAnAt) {
  struct Case {
    const char* what;
    std::string input;
    const char* kept;
    size_t errors;
  };
  const Case cases[] = {
      {"an '@' inside a line is passed over",
       "@misc{a, x = 1 y}\nsee @misc{b, x = 2}\n@misc{c, x = 3}", "misc(a){x=1} misc(c){x=3}", 1},
      {"blanks and tabs may come first", "@misc{a, x = 1 y}\n \t @misc{b, x = 2}",
       "misc(a){x=1} misc(b){x=2}", 1},
      {"the '@' of the failing command itself does not count",
       "@misc{a, x = 1 y} @misc{b, x = 2}\n@misc{c, x = 3}", "misc(a){x=1} misc(c){x=3}", 1},
      {"an unclosed brace swallows the next entries, which are read again",
       "@misc{a, x = {open\n@misc{b, x = 2}\n@misc{c, x = 3}\n",
       "misc(a){} misc(b){x=2} misc(c){x=3}", 1},
      {"control bytes between commands are comment text",
       "@misc{a, x = 1}\nfree \x01\x02 @misc{b, x = 2}\n@misc{c, x = 3}",
       "misc(a){x=1} misc(b){x=2} misc(c){x=3}", 0},
      {"an error found at a line's '@' starts there", "@misc{a, x = 1\n@misc{b, x = 2}",
       "misc(a){x=1} misc(b){x=2}", 1},
      {"no '@' left: reading ends", "@misc{a, x = 1 y}\nno more\n", "misc(a){x=1}", 1},
      {"an error on every line", "@misc{a x}\n@misc{b x}\n@misc{c, x = 3}\n@misc{d x}",
       "misc(c){x=3}", 3},
      {"a string or preamble fails alike", "@string{s = }\n@preamble{\"p\" \"q\"}\n@misc{c, x = 3}",
       "misc(c){x=3}", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File f;
    f.setComment("kept");
    Read r = recover(f, tempFile(c.input));
    // An entry that fails before the comma after its key, such as "@misc{a x}", is not kept; one
    // that fails later stays, with the fields read so far.
    EXPECT_EQ(dump(f), c.kept);
    EXPECT_EQ(r.errors.size(), c.errors);
  }
}

// An error inside an entry ends with what the entry kept and how many fields it lost; errors
// outside entries say nothing of the kind.
TEST(RecoveringReaderTest, ErrorsInsideEntriesSayWhatWasKeptAndLost) {
  // Lost fields are those with an '=' at the entry's own level. In the first case journal, pages,
  // note and volume make 4, and the "b = c" inside note's braces adds nothing. In the second, the
  // ')' inside quotes does not close the entry and b has no '=', which leaves c and d. In the
  // fourth, '%' hides "b = 2" up to the line end, so only d counts.
  const std::pair<std::string, std::string> cases[] = {
      {"@misc{McFadden:2020, title = {T},\n  year = 2020\n  journal = {J},\n"
       "  pages = \"1--2\", note = {a, b = c}, volume = 3,\n}\n",
       "unexpected token: journal; entry McFadden:2020 kept title, year, lost 4 fields after "
       "line 3"},
      {"@misc(k, a = 1 b, c = \"x)\" # {y}, d = 2)",
       "unexpected token: b; entry k kept a, lost 2 "
       "fields after line 1"},
      {"@misc{k, a = {x\n@misc{l, b = 1}",
       ":2:16: expecting ''}'', found 'EOF'; entry k kept no "
       "field, lost 1 field after line 2"},
      {"@misc{k, a = 1 % b = 2\n c d = 3}",
       "unexpected token: c; entry k kept a, lost 1 field "
       "after line 2"},
      {"@misc{k x = 1}", "expecting COMA, found 'x'"},
      {"@string{s = }", "unexpected token: }"},
  };
  for (const auto& [input, message] : cases) {
    SCOPED_TRACE(input);
    File f;
    const std::string path = tempFile(input);
    Read r = recover(f, path);
    ASSERT_FALSE(r.errors.empty());
    const std::string what = r.errors[0].what();
    // An inline error has the path and position inside its message. The path depends on the
    // scratch directory, so it is cut off and the expected text starts at ":2:16:".
    EXPECT_EQ(r.errors[0].isInline() ? what.substr(path.size()) : what, message);
  }
}

TEST(RecoveringReaderTest, LinesCountLineFeedsFromTheStartOfTheFile) {
  // A carriage return in a quoted value counts as a line for the failing read, not for the one
  // after it; a CR LF pair is one line.
  File f;
  Read r = recover(f, tempFile("@misc{a, x = \"p\rq\" y}\r\n\n@misc{b, x = 1 z}\n@misc{c, x = 3}"));
  EXPECT_EQ(described(r.errors),
            (std::vector<std::string>{
                "2:4 unexpected token: y; entry a kept x, lost 0 fields after line 2",
                "3:17 unexpected token: z; entry b kept x, lost 0 fields after line 3"}));
  EXPECT_EQ(f.entries()[1].line(), 3);
  EXPECT_EQ(f.entries()[2].line(), 4);
}

TEST(RecoveringReaderTest, ACommandLongerThanTheInputWindowIsReadAgain) {
  // The failing command's bytes are kept while it is read, however long it runs.
  const std::string lines(300000, '\n');
  File f;
  Read r =
      recover(f, tempFile("@misc{a, x = {" + lines + "@misc{b, x = 2}\n" + lines +
                          "@misc{c, x = {" + std::string(200000, 'v') + "} y}\n@misc{d, x = 4}"));
  ASSERT_EQ(f.entries().size(), 4u);
  EXPECT_EQ(f.entries()[1].key(), "b");
  EXPECT_EQ(f.entries()[2].field("x").value().size(), 200000u);
  EXPECT_EQ(f.entries()[3].field("x").value(), "4");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[1].line(), 600002u);
  EXPECT_EQ(f.entries()[1].line(), 300001);
  EXPECT_EQ(f.entries()[3].line(), 600003);
}

TEST(RecoveringReaderTest, WarningsAndComplianceAreThoseOfAPlainRead) {
  File f;
  Read r = recover(f, tempFile("@misc{a, x = \"\\\"\" y}\n@misc{b, x = \"\\\"\", x = 2}\n"),
                   File::WarnQuote);
  EXPECT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.warnings.find("Warning--Strict BibTeX would not accept escaped double quotes"),
            std::string::npos);
  EXPECT_NE(r.warnings.find("Warning--multiple field x in b -> extra ignored-- in "),
            std::string::npos);
  EXPECT_NE(r.warnings.find(", line 2\n"), std::string::npos) << r.warnings;

  File strict;
  // Under the default StrictQuote the escaped quote is itself an error: a keeps no field, and b on
  // the next line is still read.
  r = recover(strict, tempFile("@misc{a, x = \"\\\"\"}\n@misc{b, x = 2}\n"));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].line(), 1u);
  EXPECT_EQ(dump(strict), "misc(a){} misc(b){x=2}");
}

TEST(RecoveringReaderTest, AFileWithoutErrorsReadsAsWithAPlainRead) {
  for (const char* name : {"valid/entries.bib", "valid/crlf.bib", "valid/escaped-quote.bib"}) {
    SCOPED_TRACE(name);
    File plain, recovering;
    testing::internal::CaptureStdout();
    plain.readFromFile(fixture(name), File::AcceptQuote);
    const std::string plainWarnings = testing::internal::GetCapturedStdout();
    Read r = recover(recovering, fixture(name), File::AcceptQuote);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(dump(recovering), dump(plain));
    EXPECT_EQ(recovering.comment(), plain.comment());
    EXPECT_EQ(r.warnings, plainWarnings);
    // Must hold before the loop, which indexes both lists up to the size of the plain one.
    ASSERT_EQ(recovering.entries().size(), plain.entries().size());
    for (size_t i = 0; i < plain.entries().size(); ++i) {
      EXPECT_EQ(recovering.entries()[i].comment(), plain.entries()[i].comment());
      EXPECT_EQ(recovering.entries()[i].line(), plain.entries()[i].line());
    }
  }
  // A file that does not exist gives an empty File and no error in the list.
  File missing;
  EXPECT_TRUE(recover(missing, "/nonexistent/none.bib").errors.empty());
  EXPECT_EQ(dump(missing), "");
}

}  // namespace
