// The reader against its recognisers on the runtime's own character buffer, which reads one
// character at a time through the generated rules: both must make the same file.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bibcommandlexer.hpp"
#include "bibcommandparser.hpp"
#include "bibdump.h"
#include "bibfilelexer.hpp"
#include "bibfileparser.hpp"
#include "runtimereader.h"
#include "scratchdir.h"
#include "testfiles.h"
#include "zelbibtex/file.h"

namespace {

const zbtest::Fixtures fixture("zelbibtex");

// Everything a read leaves: the model with lines and comments, the warnings and the failure.
std::string fullDump(const zelbib::File& f, const std::string& warnings, const std::string& error) {
  // The common dump leaves out lines and comments, so they are added for each entry and field. The
  // brackets make an empty text or a trailing blank visible when two dumps differ.
  std::string out = zelbibtest::dump(f) + "\n";
  for (const zelbib::FileEntry& e : f.entries()) {
    out += e.key() + "@" + std::to_string(e.line()) + " [" + e.comment() + "]";
    for (const auto& kv : e.fields())
      out += " " + kv.first + "@" + std::to_string(kv.second.line());
    out += "\n";
  }
  return out + "comment [" + f.comment() + "]\nwarnings [" + warnings + "]\nerror [" + error + "]";
}

// Reads the text from disk through the public interface. Every call writes over the same file,
// which works because the read is over before the function returns.
std::string readWithFile(const std::string& text, int option) {
  static const zbtest::ScratchDir dir;
  std::string path = dir / "input.bib";
  std::ofstream(path, std::ios::binary) << text;
  zelbib::File f;
  std::string error;
  // No warning sink is set here, so the warnings are taken from standard output. Each capture must
  // be ended before the next one starts, which is why a parsing_error is caught before the
  // captured text is fetched.
  testing::internal::CaptureStdout();
  try {
    f.readFromFile(path, option);
  } catch (const zelbib::parsing_error& e) {
    // Message and place go into one string, so a read that fails at another line or column differs
    // even when the message is the same. An empty string stands for no failure.
    error = std::string(e.what()) + "|" + e.fileName() + ":" + std::to_string(e.line()) + ":" +
            std::to_string(e.column());
  }
  std::string warnings = testing::internal::GetCapturedStdout();
  // The two reads name their input differently.
  for (size_t at; (at = warnings.find(path)) != std::string::npos;)
    warnings.replace(at, path.size(), "F");
  // An inline error carries the path in its message and the others in fileName(), so the whole
  // string is searched. The loop ends because each replacement removes one occurrence and "F"
  // cannot bring the path back.
  for (size_t at; (at = error.find(path)) != std::string::npos;)
    error.replace(at, path.size(), "F");
  return fullDump(f, warnings, error);
}

// The same steps as in readWithFile, but the text goes straight from memory to the runtime's
// buffer. The input is named "F", the name readWithFile puts in place of its path, so the two
// dumps can be compared as they are.
std::string readWithCharBuffer(const std::string& text, int option) {
  const std::string name = "F";
  zelbib::File f;
  std::string error;
  testing::internal::CaptureStdout();
  try {
    zelbibtest::readWithRuntimeBuffer(f, text, name, option);
  } catch (const zelbib::parsing_error& e) {
    error = std::string(e.what()) + "|" + e.fileName() + ":" + std::to_string(e.line()) + ":" +
            std::to_string(e.column());
  }
  std::string warnings = testing::internal::GetCapturedStdout();
  return fullDump(f, warnings, error);
}

// Error messages name tokens from these tables, so their names and numbers are fixed.
TEST(ReaderReferenceTest, TokenTablesAreTheFixedOnes) {
  // The position in the list is the token number: COMA stands at index 12 and the last name at 25,
  // which the constants at the end of the test confirm.
  const std::vector<std::string> command = {"<0>",
                                            "EOF",
                                            "<2>",
                                            "NULL_TREE_LOOKAHEAD",
                                            "STRINGDEF",
                                            "LPARENTHESIS",
                                            "EQUAL",
                                            "RPARENTHESIS",
                                            "LBRACE",
                                            "RBRACE",
                                            "PREAMBLE",
                                            "TYPE",
                                            "COMA",
                                            "POUND",
                                            "NAME",
                                            "STRING",
                                            "VALUE",
                                            "NUMBER",
                                            "ESC",
                                            "ESC_WITH_QUOTE",
                                            "STRING_INTERNAL_WITH_QUOTES",
                                            "STRING_INTERNAL",
                                            "VALUE_INTERNAL",
                                            "LBRACE_OR_VALUE",
                                            "WS",
                                            "STRINGDEF_OR_PREAMBLE_OR_TYPE"};
  const std::vector<std::string> file = {"<0>",
                                         "EOF",
                                         "<2>",
                                         "NULL_TREE_LOOKAHEAD",
                                         "COMMENT",
                                         "ARROBAS",
                                         "ARROBASCOMMENT",
                                         "ARROBAS_OR_COMMENT"};
  // The lexers and parsers are built only to ask for their tables; nothing is read, so an empty
  // stream is enough for both.
  std::istringstream none;
  bibcommandlexer commandLexer(none);
  bibcommandparser commandParser(commandLexer);
  // The count is asserted before the loop, so that a shorter table ends the test here and not in a
  // comparison with a null name.
  ASSERT_EQ(commandParser.getNumTokens(), 26);
  for (size_t i = 0; i < command.size(); ++i)
    EXPECT_EQ(commandParser.getTokenName(static_cast<int>(i)), command[i]);
  // 26 is one past the last token, and the lookup must answer with null there instead of reading
  // beyond its table.
  EXPECT_EQ(commandParser.getTokenName(26), nullptr);
  bibfilelexer fileLexer(none);
  bibfileparser fileParser(fileLexer);
  ASSERT_EQ(fileParser.getNumTokens(), 8);
  for (size_t i = 0; i < file.size(); ++i)
    EXPECT_EQ(fileParser.getTokenName(static_cast<int>(i)), file[i]);
  EXPECT_EQ(fileParser.getTokenName(8), nullptr);
  EXPECT_EQ(bibcommandparserTokenTypes::COMA, 12);
  EXPECT_EQ(bibcommandparserTokenTypes::STRINGDEF_OR_PREAMBLE_OR_TYPE, 25);
  EXPECT_EQ(bibfileparserTokenTypes::ARROBAS_OR_COMMENT, 7);
}

TEST(ReaderReferenceTest, FixturesReadAsWithTheRuntimeBuffer) {
  const char* fixtures[] = {"valid/entries.bib", "valid/crlf.bib", "valid/escaped-quote.bib",
                            "invalid/missing-comma.bib", "invalid/control-byte.bib",
                            "invalid/unterminated.bib",
                            // Cut from the real files below, their quirks kept.
                            "real/xampl-slice.bib", "real/biblatex-examples-slice.bib",
                            "real/texjourn-slice.bib", "real/typeset-slice.bib"};
  for (const char* name : fixtures) {
    const std::string text = zbtest::slurp(fixture(name));
    // Two reads of an empty text would agree without testing anything.
    ASSERT_FALSE(text.empty()) << name;
    // The option decides how escaped quotes in quoted values are treated, so every fixture is read
    // under three different settings.
    for (int option : {0, 1, 2}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(option));
      EXPECT_EQ(readWithFile(text, option), readWithCharBuffer(text, option));
    }
  }
}

TEST(ReaderReferenceTest, RandomInputsReadAsWithTheRuntimeBuffer) {
  // The alphabet is mostly characters with a meaning in commands. Blank and tab stand in it more
  // than once and are drawn more often; the last three bytes are a control byte and a two-byte
  // UTF-8 letter, which a random draw can also split.
  const std::string alphabet = "@{}()\"\\=#,% \n\r\t\t  ab1:/\x01\xC3\xA9";
  // Whole beginnings of commands are mixed in because single random characters would seldom form
  // one, and most inputs would then be free text only. Some words close what others open, and some
  // hold tabs, CR LF or a '%' comment.
  const std::string words[] = {"@misc{k, a = ",
                               "@string{",
                               "@preamble(",
                               "@comment",
                               "}",
                               "\n  ",
                               "@Misc(k2,\n\ttitle=\"x\"",
                               " # ",
                               "{a {b}}",
                               " % note\t}\r\n"};
  // The seed is fixed and the standard fixes the numbers mt19937 gives for it, so a failing input
  // comes back on the next run.
  std::mt19937 random(77);
  for (int round = 0; round < 400; ++round) {
    std::string input;
    // An input has 0 to 49 draws. About one in three adds a word, the others a single character.
    int length = static_cast<int>(random() % 50);
    for (int i = 0; i < length; ++i) {
      if (random() % 3 == 0)
        input += words[random() % 10];
      else
        input += alphabet[random() % alphabet.size()];
    }
    int option = static_cast<int>(random() % 3);
    SCOPED_TRACE(input);
    // The first difference ends the test, and the trace above prints the input that caused it.
    ASSERT_EQ(readWithFile(input, option), readWithCharBuffer(input, option));
  }
}

TEST(SharedDataReaderReferenceTest, RealFilesReadAsWithTheRuntimeBuffer) {
  // These are whole files, so they are read under option 0 only, where the fixtures above go
  // through three.
  const char* files[] = {"small/xampl.bib", "small/biblatex-examples.bib", "beebe/texjourn.bib",
                         "beebe/typeset.bib", "cryptobib/crypto_misc.bib"};
  for (const char* name : files) {
    const std::string text = zbtest::slurp(zbtest::sharedData(name));
    SCOPED_TRACE(name);
    EXPECT_EQ(readWithFile(text, 0), readWithCharBuffer(text, 0));
  }
}

}  // namespace
