// The read in pieces against the read on one thread: the same file, warnings and errors, where
// the pieces meet and on every real file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bibdump.h"
#include "scratchdir.h"
#include "zelbibtex/file.h"
#include "zelbibtex/readpass.h"

namespace {

using zelbib::File;

// A read that stores only the fields named in `kept` (none: every field), with crossref fields
// inherited after it when `inherit`; the dump shows only the fields named in `shown` (none: all).
struct Fields {
  const std::vector<std::string>* kept = nullptr;
  const std::vector<std::string>* shown = nullptr;
  bool inherit = false;
};

// Everything a read leaves: the model with lines and comments, the macros' texts, the undefined
// macros, the warnings and the errors.
std::string fullDump(File& f, const std::string& warnings,
                     const std::vector<zelbib::parsing_error>& errors, const Fields& fields = {}) {
  if (fields.inherit) f.inheritCrossrefFields();
  const std::vector<std::string>* shown = fields.shown;
  auto isShown = [shown](const std::string& name) {
    return shown == nullptr || std::find(shown->begin(), shown->end(), name) != shown->end();
  };
  std::ostringstream out;
  out << zelbibtest::dump(f, shown) << "\n";
  for (const auto& kv : f.strings())
    out << "macro " << kv.first << " [" << f.stringText(kv.first, true) << "]\n";
  for (const File::UndefinedMacro& m : f.undefinedMacros())
    out << "undefined " << m.name << " " << m.fileName << ":" << m.line << " x" << m.uses << "\n";
  for (const zelbib::FileEntry& e : f.entries()) {
    out << e.key() << "@" << e.line() << " [" << e.comment() << "]";
    for (const auto& kv : e.fields())
      if (isShown(kv.first)) out << " " << kv.first << "@" << kv.second.line();
    out << "\n";
  }
  out << "comment [" << f.comment() << "]\nwarnings [" << warnings << "]\n";
  for (const zelbib::parsing_error& e : errors)
    out << "error " << e.isInline() << " " << e.fileName() << ":" << e.line() << ":" << e.column()
        << " " << e.what() << "\n";
  return out.str();
}

// Plain stops at the first syntax error, which readFromFile throws. Recovering goes on after
// errors and returns them as a list.
enum class Way { Plain, Recovering };

// The read of `path` on one thread.
std::string oneThread(const std::string& path, Way way, int option = File::StrictQuote,
                      const Fields& fields = {}) {
  File f;
  if (fields.kept != nullptr) f.keepOnlyFields(*fields.kept);
  std::vector<zelbib::parsing_error> errors;
  std::string warnings;
  f.setWarningSink([&](const std::string& line) { warnings += line + "\n"; });
  if (way == Way::Recovering) {
    errors = f.readFromFileRecovering(path, option);
  } else {
    try {
      f.readFromFile(path, option);
    } catch (const zelbib::parsing_error& e) {
      errors.push_back(e);
    }
  }
  return fullDump(f, warnings, errors, fields);
}

// The read of `path` in pieces starting at `starts`.
std::string inPieces(const std::string& path, Way way, unsigned threads,
                     const std::vector<uint64_t>& starts, int option = File::StrictQuote,
                     const Fields& fields = {}) {
  File f;
  if (fields.kept != nullptr) f.keepOnlyFields(*fields.kept);
  std::string warnings;
  f.setWarningSink([&](const std::string& line) { warnings += line + "\n"; });
  std::vector<zelbib::parsing_error> errors;
  try {
    errors = zelbib::detail::readInPieces(f, path, option, way == Way::Recovering, threads, starts);
  } catch (const std::exception& e) {
    errors.push_back(zelbib::parsing_error(std::string("thrown: ") + e.what()));
  }
  return fullDump(f, warnings, errors, fields);
}

// The read of `path` through the public interface, on `threads` threads.
std::string onThreads(const std::string& path, Way way, unsigned threads,
                      int option = File::StrictQuote) {
  File f;
  std::vector<zelbib::parsing_error> errors;
  std::string warnings;
  f.setWarningSink([&](const std::string& line) { warnings += line + "\n"; });
  // Unlike inPieces, this leaves the choice of where to cut to the reader, so the same branches as
  // in oneThread apply: the plain read throws, the recovering one returns its errors.
  if (way == Way::Recovering) {
    errors = f.readFromFileRecovering(path, option, threads);
  } else {
    try {
      f.readFromFile(path, option, threads);
    } catch (const zelbib::parsing_error& e) {
      errors.push_back(e);
    }
  }
  return fullDump(f, warnings, errors);
}

#ifndef ZB_LARGE_FILES
// Writes the text to a new file and returns its path. The directory is shared by all calls and the
// counter gives each text its own name, so a test can hold several paths at once, as
// AddsToWhatTheFileHolds does.
std::string tempFile(const std::string& text) {
  static const zbtest::ScratchDir dir;
  static int counter = 0;
  std::string path = dir / (std::to_string(++counter) + ".bib");
  // Binary mode keeps "\r\n" and control bytes as they stand, so offsets in the string are offsets
  // in the file. The temporary stream closes at the end of this statement, before anyone reads the
  // path.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Every offset of the text at which a piece may start: each byte after the first.
std::vector<std::vector<uint64_t>> everyCut(const std::string& text) {
  // Each inner list is one way to cut the file in two: "abc" gives {1} and {2}. Offset 0 is left
  // out because the first piece starts there anyway, and an empty text gives no cuts.
  std::vector<std::vector<uint64_t>> cuts;
  for (uint64_t i = 1; i < text.size(); ++i) cuts.push_back({i});
  return cuts;
}

struct Case {
  const char* name;
  std::string text;
};

// Small files whose pieces may meet at any byte: inside an entry, inside a braced value that
// holds a line-start '@', inside an @comment, across errors, warnings and comments.
const std::vector<Case>& cases() {
  // The list is built once and handed out by reference. Its order matters: AddsToWhatTheFileHolds
  // takes cases()[3], the macro case, by index and relies on it defining j.
  static const std::vector<Case> all = {
      {"entries and comments",
       "free text\n@article{a, title = {One}, year = 2001}\nbetween\n@book{b,\n  title = "
       "\"Two\"}\ntrailing text\n"},
      {"braced value holding a line-start @",
       "@misc{a, note = {first line\n@misc{fake, title = {inside}}\nlast}}\n@misc{b, title = "
       "{B}}\n"},
      {"@comment between entries",
       "@comment{ignored @misc{x} text}\n@misc{a, title = {A}}\n@COMMENT text\n@misc{b, t = "
       "{B}}\n"},
      {"macros defined, redefined and used",
       "@string{j = {Journal}}\n@misc{a, journal = j}\n@string{j = \"Other\"}\n@misc{b, "
       "journal = j # { x}}\n@preamble{\"p1\" # {p2}}\n@preamble{{p3}}\n"},
      {"comment carried over macros to the next entry",
       "note one\n@string{s = {S}}\nnote two\n@preamble{{P}}\nnote three\n@misc{a, t = s}\n"},
      {"duplicate fields and keys",
       "@misc{a, title = {A}, title = {again}}\n@misc{a, year = 1}\n@misc{b, year = 2, year = "
       "3}\n"},
      {"syntax errors",
       "@misc{a, title = {A}}\n@misc{b, title = {B} year = 2}\n@misc{c, t = {C}}\n@misc{d e}\n"
       "@misc{e, t = {E}}\n"},
      {"a byte outside the vocabulary between commands",
       "@misc{a, t = {A}}\n\x01 stray\n@misc{b, t = {B}}\n"},
      {"an unclosed brace swallowing the rest",
       "@misc{a, t = {A}}\n@misc{b, t = {open\n@misc{c, t = {C}}\n@misc{d, t = {D}}\n"},
      {"escaped quotes under each compliance",
       "@misc{a, t = \"x \\\" y\"}\n@misc{b, t = {B}}\n@misc{c, t = \"z \\\" w\"}\n"},
      {"CRLF line ends inside quoted values",
       "@misc{a, t = \"one\r\ntwo\r\nthree\"}\r\n@misc{b, t = {B}}\r\n@misc{c, t = \"x\ry\"}\r\n"
       "@misc{d, t = {D} x}\r\n@misc{e, t = {E}}\r\n"},
      {"a macro definition naming macros of earlier pieces",
       "@string{a = {A}}\n@string{b = a # { and } c}\n@misc{x, t = b}\n@string{a = {new}}\n"
       "@string{c = a # b # {!}}\n@string{b = b # c}\n@misc{y, t = b # a, u = c}\n"},
      {"undefined macros across pieces",
       "@misc{x, t = undef}\n@string{m = undef # {.}}\n@misc{y, t = other # m}\n@string{undef = "
       "{now}}\n@string{n = undef # other}\n@misc{z, t = undef # gone}\n"},
      {"percent comments inside commands",
       "% top\n@misc{a, % after the key\n  t = {A} % after a value\n, u = {%not a comment}}\n"
       "@string{s = {S} % inside\n}\n% @misc{fake, t = {F}}\n@misc{b, t = s}\n"},
      {"errors inside entries keep and lose fields",
       "@misc{a, t = {A}, u = {U} v = {V}, w = {W}}\n@misc{b, t = {B}, u = \"x\" y, z = {Z}}\n"
       "@misc{c, t = {C}}\n@misc{d, t = {D},\n  u = {open\n@misc{e, t = {E}}\n"},
      {"commands indented and on one line",
       "  @misc{a, t = {A}} @misc{b, t = {B}}\n\t@misc{c, t = {C}}\n@misc{d, t = {D}}"},
  };
  return all;
}

TEST(ParallelReaderTest, PiecesMeetingAtAnyByteReadAsOneThread) {
  for (const Case& c : cases()) {
    const std::string path = tempFile(c.text);
    for (Way way : {Way::Plain, Way::Recovering}) {
      // Under StrictQuote an escaped quote inside a quoted value is an error, under WarnQuote only
      // a warning, so the same text takes both paths across the cut.
      for (int option : {File::StrictQuote, File::WarnQuote}) {
        // The reference read depends only on way and option, so it is made once and then compared
        // with every cut. The assertion ends the test at the first cut that differs, as the later
        // ones would mostly repeat the same report.
        const std::string expected = oneThread(path, way, option);
        for (const std::vector<uint64_t>& cut : everyCut(c.text))
          ASSERT_EQ(inPieces(path, way, 2, cut, option), expected)
              << c.name << ", recovering " << (way == Way::Recovering) << ", option " << option
              << ", piece at " << cut.front();
      }
    }
  }
}

TEST(ParallelReaderTest, ManyPiecesOnSeveralThreadsReadAsOneThread) {
  // A piece at every line start and at every third byte, on 1, 2 and 7 threads.
  for (const Case& c : cases()) {
    const std::string path = tempFile(c.text);
    std::vector<uint64_t> lineStarts, thirds;
    // In "ab\ncd" offset 3 goes into both lists: the byte before it is '\n', and 3 is divisible by
    // 3. A newline that ends the text adds no line start, since the loop stops before the size.
    for (uint64_t i = 1; i < c.text.size(); ++i) {
      if (c.text[i - 1] == '\n') lineStarts.push_back(i);
      if (i % 3 == 0) thirds.push_back(i);
    }
    for (Way way : {Way::Plain, Way::Recovering}) {
      const std::string expected = oneThread(path, way);
      // One thread with many pieces tests the joining without threads running side by side; with 7
      // threads several pieces can be read at the same time.
      for (unsigned threads : {1u, 2u, 7u}) {
        EXPECT_EQ(inPieces(path, way, threads, lineStarts), expected)
            << c.name << " at line starts on " << threads << " threads";
        EXPECT_EQ(inPieces(path, way, threads, thirds), expected)
            << c.name << " every third byte on " << threads << " threads";
      }
    }
  }
}

// A read that stores only some fields is the whole read without the others, on one thread and
// in pieces: the same warnings (a dropped field repeated too), errors (what an entry kept names
// its dropped fields), undefined macros (those used in dropped fields only, with their counts
// and first places; one defined later is none) and the crossref inheritance of the fields kept.
TEST(ParallelReaderTest, FieldsKeptReadAsTheWholeReadWithoutTheOthers) {
  std::vector<Case> all = cases();
  all.push_back({"crossref and macros in dropped fields",
                 "@misc{child, crossref = {Parent}, note = nowhere # later}\n"
                 "@string{later = {L}}\n@misc{other, t = {O}, note = nowhere, u = gone # later}\n"
                 "@misc{parent, title = {P}, t = {PT}, year = 2001, note = {N}}\n"});
  const std::vector<std::string> kept = {"T", "CrossRef", "title"};
  const std::vector<std::string> shown = {"t", "crossref", "title"};
  const Fields whole{nullptr, &shown, true}, filtered{&kept, nullptr, true};
  for (const Case& c : all) {
    const std::string path = tempFile(c.text);
    std::vector<uint64_t> lineStarts;
    for (uint64_t i = 1; i < c.text.size(); ++i)
      if (c.text[i - 1] == '\n') lineStarts.push_back(i);
    for (Way way : {Way::Plain, Way::Recovering}) {
      const std::string expected = oneThread(path, way, File::StrictQuote, whole);
      EXPECT_EQ(oneThread(path, way, File::StrictQuote, filtered), expected) << c.name;
      for (const std::vector<uint64_t>& cut : {lineStarts, std::vector<uint64_t>{1}})
        EXPECT_EQ(inPieces(path, way, 2, cut, File::StrictQuote, filtered), expected) << c.name;
    }
  }
  // What the filter changes shows: a dropped field's macro is counted, and kept names list it.
  const std::string text = all.back().text + "@misc{e, t = {E}, note = {N} x}\n";
  const std::string dump = oneThread(tempFile(text), Way::Recovering, File::StrictQuote, filtered);
  EXPECT_NE(dump.find("undefined nowhere "), std::string::npos) << dump;
  EXPECT_NE(dump.find("x2"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("undefined later"), std::string::npos) << dump;
  EXPECT_NE(dump.find("entry e kept note, t, lost"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("note="), std::string::npos) << dump;
  EXPECT_NE(dump.find("misc(child){crossref={Parent},t={PT},title={P}}"), std::string::npos)
      << dump;
}

TEST(ParallelReaderTest, AddsToWhatTheFileHolds) {
  // Two reads into one file: macros of the file and of the first read named by definitions of
  // the second, undefined macros counted over both.
  const std::vector<std::string> paths = {
      tempFile("@string{k = jan # {!}}\n@misc{q, t = k # missing}\n" + cases()[3].text),
      tempFile("@misc{r, t = missing}\n@string{l = k # j # missing}\n@misc{s, t = l}\n")};
  // One object is filled by plain reads and the other by reads in pieces, both from the same
  // starting state.
  File one, pieces;
  // The first text names jan, which only this setup defines, and redefines j. The second then
  // names k and j, so its definitions need the state that the first read left behind.
  for (File* f : {&one, &pieces}) {
    const std::vector<zelbib::ValuePart> parts{{zelbib::Braced, "January"}};
    f->defineString("jan", parts.begin(), parts.end());
    f->defineString("j", parts.begin(), parts.end());
    f->setComment("before");
  }
  for (const std::string& path : paths) {
    one.readFromFile(path, File::StrictQuote);
    // The offsets fall inside commands. In the first text 20 is the brace that closes {!}, 30 the
    // comma after q and 60 the blank after "j ="; in the second, 30 is the name l and 60 the field
    // name t.
    EXPECT_TRUE(zelbib::detail::readInPieces(pieces, path, 0, false, 2, {20, 30, 60}).empty());
  }
  // Only the state of the two files is compared, so warnings and errors are passed as empty. The
  // uses of "missing" must be summed over both reads.
  EXPECT_EQ(fullDump(pieces, "", {}), fullDump(one, "", {}));
}

// A file read in pieces keeps its entries' fields in the pieces' storage and is freed on
// several threads once it is large: what is done to it after the read (fields inherited,
// entries added or cleared, further reads on one thread or in pieces) must hold until then and
// free cleanly (the sanitizer builds tell). The same steps on a file read on one thread give
// the same file.
TEST(ParallelReaderTest, LargeFileChangedAfterTheReadInPieces) {
  std::string text = "@misc{base, note = {from the base}, year = 1999, publisher = p}\n";
  for (int i = 0; i < 6000; ++i)
    text += "@misc{k" + std::to_string(i) + ", crossref = {base}, title = {Title " +
            std::to_string(i) + "}}\n@string{p = {P" + std::to_string(i % 7) + "}}\n";
  const std::string path = tempFile(text);
  std::vector<uint64_t> cuts;
  for (size_t at = text.find("\n@", 5000); at != std::string::npos;
       at = text.find("\n@", at + 5000))
    cuts.push_back(at + 1);
  const std::vector<zelbib::ValuePart> parts{{zelbib::Braced, "later"}};
  for (int steps = 0; steps < 4; ++steps) {
    SCOPED_TRACE(steps);
    File one, pieces;
    auto read = [&](File& f, bool inPieces) {
      if (inPieces)
        EXPECT_TRUE(zelbib::detail::readInPieces(f, path, 0, false, 4, cuts).empty());
      else
        f.readFromFile(path, File::StrictQuote);
    };
    for (File* f : {&one, &pieces}) {
      read(*f, f == &pieces);
      if (steps >= 1) {
        EXPECT_GT(f->inheritCrossrefFields(), 0u);
        zelbib::Entry e("book", "added", 3);
        e.addField("Title", 4).add(parts[0], 4);
        f->addEntry(e)->addField("extra", 5).add(parts[0], 5);
        f->defineString("p", parts.begin(), parts.end());
      }
      if (steps >= 2) read(*f, false);
      if (steps == 3) {
        f->clearEntries();
        f->clearStrings();
        read(*f, f == &pieces);
      }
    }
    EXPECT_EQ(fullDump(pieces, "", {}), fullDump(one, "", {}));
  }
}

// Entries released in order, as a reader walks them, leave those after them as they were; the
// storage of each piece goes with its last entry, and the file frees cleanly afterwards on
// several threads (the sanitizer builds tell).
TEST(ParallelReaderTest, EntriesReleasedInOrderLeaveTheRestWhole) {
  std::string text;
  for (int i = 0; i < 6000; ++i)
    text += "@misc{k" + std::to_string(i) + ", title = {Title " + std::to_string(i) +
            "}, note = n # {" + std::to_string(i) + "}}\n";
  const std::string path = tempFile(text);
  std::vector<uint64_t> cuts;
  for (size_t at = text.find("\n@", 5000); at != std::string::npos;
       at = text.find("\n@", at + 5000))
    cuts.push_back(at + 1);
  auto from = [](const File& f, size_t first) {
    std::string out;
    for (size_t i = first; i < f.entries().size(); ++i) {
      out += f.entries()[i].key() + "{";
      for (const auto& kv : f.entries()[i].fields())
        out += kv.first + "=" + zelbibtest::partsDump(kv.second.valueParts()) + ";";
      out += "}";
    }
    return out;
  };
  File whole;
  whole.readFromFile(path, File::StrictQuote);
  for (bool pieces : {false, true}) {
    SCOPED_TRACE(pieces ? "in pieces" : "one thread");
    File f;
    if (pieces)
      ASSERT_TRUE(zelbib::detail::readInPieces(f, path, 0, false, 4, cuts).empty());
    else
      f.readFromFile(path, File::StrictQuote);
    bool storageWent = false;
    for (size_t n : {0u, 1u, 700u, 701u, 3000u, 5999u, 6000u, 7000u}) {
      storageWent = f.releaseEntriesBefore(n) || storageWent;
      EXPECT_EQ(from(f, n), from(whole, n)) << n;
      if (n > 0) {
        EXPECT_EQ(f.entries()[std::min<size_t>(n, 6000) - 1].key(), "") << n;
      }
    }
    EXPECT_EQ(storageWent, pieces);
    EXPECT_EQ(f.entries().size(), 6000u);
  }
}

// The pieces are put together on whichever thread finds the next one read, but the warning sink
// is called on the thread that reads, in order; a sink that fails ends the read with an error,
// keeping what was put together before.
TEST(ParallelReaderTest, WarningsReachTheSinkOnTheReadingThread) {
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += "@misc{k" + std::to_string(i) + ", t = \"x \\\" " + std::to_string(i) + "\"}\n";
  const std::string path = tempFile(text);
  std::vector<uint64_t> cuts;
  for (size_t at = text.find("\n@", 300); at != std::string::npos; at = text.find("\n@", at + 300))
    cuts.push_back(at + 1);
  const std::string expected = oneThread(path, Way::Plain, File::WarnQuote);
  for (unsigned threads : {2u, 7u}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(inPieces(path, Way::Plain, threads, cuts, File::WarnQuote), expected);
    File f;
    size_t calls = 0;
    bool elsewhere = false;
    const std::thread::id reader = std::this_thread::get_id();
    f.setWarningSink([&](const std::string&) {
      elsewhere = elsewhere || std::this_thread::get_id() != reader;
      if (++calls == 150) throw std::runtime_error("sink full");
    });
    const std::vector<zelbib::parsing_error> errors =
        zelbib::detail::readInPieces(f, path, File::WarnQuote, false, threads, cuts);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(calls, 150u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_GE(f.entries().size(), 150u);
    for (size_t i = 0; i < f.entries().size(); ++i)
      EXPECT_EQ(f.entries()[i].key(), "k" + std::to_string(i));
  }
}

// The slices of real files kept with the tests, in pieces at every 97th byte and at each
// line-start '@'.
TEST(ParallelReaderTest, RealSlicesReadAsOneThread) {
  const std::filesystem::path data = ZB_TEST_DATA_DIR;
  size_t files = 0;
  for (const auto& item : std::filesystem::recursive_directory_iterator(data)) {
    // Only files that lie directly in a directory named "real" are taken, at whatever depth that
    // directory is.
    if (!item.is_regular_file() || item.path().parent_path().filename() != "real") continue;
    const std::string path = item.path().string();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint64_t> cuts;
    for (uint64_t i = 97; i < text.size(); i += 97) cuts.push_back(i);
    // The match is at the newline, so the piece starts one byte later, at the '@'. An '@' at the
    // very start of the file is not found, and needs no cut.
    for (size_t at = text.find("\n@"); at != std::string::npos; at = text.find("\n@", at + 1))
      cuts.push_back(at + 1);
    // The two loops each give rising offsets but not a common order, and they can meet: an '@' at
    // offset 194 is also 2 * 97. Sorting and removing repeats gives one strictly rising list.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (Way way : {Way::Plain, Way::Recovering}) {
      const std::string expected = oneThread(path, way);
      for (unsigned threads : {2u, 7u})
        EXPECT_EQ(inPieces(path, way, threads, cuts), expected) << path << " on " << threads;
    }
    ++files;
  }
  // Without this the test would pass with nothing compared if the directory were empty or renamed.
  EXPECT_GT(files, 0u);
}

TEST(ParallelReaderTest, MissingAndEmptyFilesReadAsEmpty) {
  for (const std::string& path : {std::string("/nonexistent/file.bib"), tempFile("")}) {
    File f;
    // Four threads are asked for although there is nothing to divide. The plain read must not
    // throw, for the missing file either.
    f.readFromFile(path, File::StrictQuote, 4);
    // This second read goes into the same object, so the checks below cover both ways of reading.
    EXPECT_TRUE(f.readFromFileRecovering(path, File::StrictQuote, 4).empty());
    EXPECT_TRUE(f.entries().empty());
    EXPECT_EQ(f.comment(), "");
  }
}

// The fuzzers' seed inputs and kept regressions, cut into pieces at every 7th byte, and the
// read through the public interface.
TEST(ParallelReaderTest, FuzzCorporaReadAsOneThread) {
  const std::filesystem::path fuzz = std::filesystem::path(ZB_TEST_DATA_DIR) / ".." / ".." / "fuzz";
  size_t files = 0;
  for (const char* corpus :
       {"corpus/read_file", "corpus/import", "regressions/read_file", "regressions/import"}) {
    // A corpus directory may be absent and is then skipped; the count at the end still demands at
    // least one file from the four.
    if (!std::filesystem::is_directory(fuzz / corpus)) continue;
    for (const auto& item : std::filesystem::directory_iterator(fuzz / corpus)) {
      if (!item.is_regular_file()) continue;
      const std::string path = item.path().string();
      const uint64_t size = item.file_size();
      std::vector<uint64_t> cuts;
      // A file of 7 bytes or fewer gets no cut and is read as a single piece.
      for (uint64_t i = 7; i < size; i += 7) cuts.push_back(i);
      for (Way way : {Way::Plain, Way::Recovering}) {
        const std::string expected = oneThread(path, way);
        EXPECT_EQ(inPieces(path, way, 7, cuts), expected) << path;
        EXPECT_EQ(onThreads(path, way, 2), expected) << path;
      }
      ++files;
    }
  }
  EXPECT_GT(files, 0u);
}

#endif

// The real files of the shared data: those under 4 MB here, the larger ones in the test program
// built with ZB_LARGE_FILES (label "limits"). Each is read through the public interface and in
// pieces of about 20 KB that start at line-start '@'s and at bytes in between.
#ifdef ZB_LARGE_FILES
#define ZB_REAL_FILES_SUITE SharedDataParallelReaderLargeTest
#else
#define ZB_REAL_FILES_SUITE SharedDataParallelReaderTest
#endif
TEST(ZB_REAL_FILES_SUITE, RealFilesReadAsOneThread) {
  const std::filesystem::path data = ZB_SHARED_DATA_DIR;
  // This has to be an assertion that ends the test, because the directory iterator below throws
  // when the directory does not exist.
  ASSERT_TRUE(std::filesystem::is_directory(data)) << "no shared data at " << data;
#ifdef ZB_LARGE_FILES
  const bool large = true;
#else
  const bool large = false;
#endif
  size_t files = 0;
  for (const auto& item : std::filesystem::recursive_directory_iterator(data)) {
    if (!item.is_regular_file() || item.path().extension() != ".bib") continue;
    // The two builds divide the files between them without overlap: one of exactly 4000000 bytes
    // belongs to the large build.
    if ((item.file_size() >= 4000000) != large) continue;
    const std::string path = item.path().string();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint64_t> cuts;
    // Every 20000 bytes give two starts, one at the next line-start '@' and one 10000 bytes on.
    // For 45000 bytes the last step, at 40000, adds 50000, which lies past the end, and two steps
    // can find the same '@'. Repeats and starts past the end are left in, so readInPieces has to
    // cope with both.
    for (uint64_t at = 20000; at < text.size(); at += 20000) {
      const size_t next = text.find("\n@", at);
      cuts.push_back(next == std::string::npos ? at : next + 1);
      cuts.push_back(at + 10000);
    }
    std::sort(cuts.begin(), cuts.end());
    for (Way way : {Way::Plain, Way::Recovering}) {
      const std::string expected = oneThread(path, way);
      for (unsigned threads : {1u, 2u, 7u}) {
        EXPECT_EQ(onThreads(path, way, threads), expected) << path << " on " << threads;
        EXPECT_EQ(inPieces(path, way, threads, cuts), expected)
            << path << " in pieces on " << threads;
      }
      // A thread count of 0 asks for as many threads as there are cores, so the cutting here
      // varies with the machine while the result may not.
      EXPECT_EQ(onThreads(path, way, 0), expected) << path << " on every core";
    }
    ++files;
  }
  EXPECT_GT(files, 0u);
}

}  // namespace
