// The zelbib dump command, run as a program on fixture files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scratchdir.h"
#include "testfiles.h"

namespace {

using nlohmann::json;

// The status stays -1 when the pipe cannot be opened, and is set to -1 when the command ends by a
// signal. No test expects -1, so both cases fail the status checks.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The folder is a function-local static, so it is made on the first call and shared by all tests
// of this process. A file left by one test is still there for the next, hence the distinct names
// and the removals.
std::string temp(const std::string& name) {
  static const zbtest::ScratchDir dir;
  return dir / name;
}

using zbtest::slurp;

// Runs zelbib with `args` (under a watchdog of 20 s) and returns its exit status and output.
ToolRun zelbib(const std::string& args) {
  // The arguments reach the shell as written, without quoting, so a path with a space or a shell
  // character would be split or interpreted.
  ToolRun r;
  const std::string err = temp("stderr");
  // popen connects only standard output, so standard error goes to a file and is read back later.
  // When the 20 seconds run out, timeout itself exits with 124, which then appears as the status.
  std::string command = "timeout 20 " + std::string(ZELBIB_TOOL) + " " + args + " 2>" + err;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  // The loop above has drained the pipe to its end, so the child cannot be stuck on a full pipe
  // while pclose waits for it. The error file is read only after this wait, when it is complete.
  int status = pclose(pipe);
  // pclose returns a wait status, not the exit code; the code may be taken out only if the process
  // exited normally.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = slurp(err);
  std::remove(err.c_str());
  return r;
}

const zbtest::Fixtures fixture("zelbibtex");

TEST(DumpTest, WritesTheWholeFileAsJson) {
  std::string path = fixture("valid/entries.bib");
  // A bare path without a command word is a usage error, hence status 2 and not a dump.
  ToolRun r = zelbib(path);
  EXPECT_EQ(r.status, 2);

  // The warnings go to standard error, so that standard output is JSON alone.
  const std::string warning =
      "Warning--multiple field title in berkel2016 -> extra ignored-- in " + path + ", line 16\n";
  r = zelbib("dump " + path);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err, warning);
  // On a file without errors --recover must change nothing. Comparing parsed documents ignores the
  // order of keys and the white space.
  EXPECT_EQ(json::parse(r.out), json::parse(zelbib("dump --recover " + path).out));

  std::string out = temp("out.json");
  r = zelbib("dump -o " + out + " " + path);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, warning);
  std::ifstream in(out);
  json doc = json::parse(in);

  // Without errors the two members differ in kind: "error" is null, while "errors" is still an
  // array, with nothing in it.
  EXPECT_TRUE(doc["error"].is_null());
  EXPECT_EQ(doc["errors"], json::array());
  ASSERT_EQ(doc["entries"].size(), 2u);
  const json& velt = doc["entries"][0];
  // The type keeps the capital letter it has in the file. For fields both forms are written: "key"
  // in lower case and "name" as spelled.
  EXPECT_EQ(velt["type"], "Article");
  EXPECT_EQ(velt["key"], "velt2014");
  EXPECT_EQ(velt["line"], 8);
  EXPECT_EQ(velt["sortKey"], "velt2014");
  const json& author = velt["fields"][0];
  EXPECT_EQ(author["key"], "author");
  EXPECT_EQ(author["name"], "Author");
  EXPECT_EQ(author["line"], 9);
  EXPECT_EQ(author["parts"], json::parse(R"([{"type": "Braced",
      "content": "Arno Velt and {Ludo} van Berkel"}])"));
  // The part stays a String, that is a macro reference, while "value" holds the expanded text. A
  // reader of the JSON can therefore tell a macro from literal text.
  EXPECT_EQ(velt["fields"][1]["key"], "journal");
  EXPECT_EQ(velt["fields"][1]["parts"][0]["type"], "String");
  EXPECT_EQ(velt["fields"][1]["value"], "Journal of Computational Graphs");
  EXPECT_EQ(velt["fields"][3]["parts"][1]["type"], "Quoted");
  EXPECT_EQ(velt["fields"][4]["parts"][0]["type"], "Number");

  // Each macro carries its parts and their joined text: {ACM} and " Press" give "ACM Press", the
  // space coming from inside the quotes.
  EXPECT_EQ(doc["strings"], json::parse(R"([
      {"name": "acm", "parts": [{"type": "Braced", "content": "ACM"},
                                {"type": "Quoted", "content": " Press"}], "text": "ACM Press"},
      {"name": "jcg", "parts": [{"type": "Quoted", "content": "Journal of Computational Graphs"}],
       "text": "Journal of Computational Graphs"}])"));
  // The preamble is an array of components, each of them an array of parts, so the second
  // component is compared as a one-part array.
  EXPECT_EQ(doc["preamble"].size(), 2u);
  EXPECT_EQ(doc["preamble"][1], json::parse(R"([{"type": "Braced", "content": "second"}])"));
  EXPECT_EQ(doc["comment"], "\n\nTrailing text.\n");
}

// Status 3 still comes with a complete JSON document: the entries read before the failure are kept
// beside the error.
TEST(DumpTest, ReportsAFailureWithWhatWasRead) {
  std::string path = fixture("invalid/missing-comma.bib");
  ToolRun r = zelbib("dump " + path);
  ASSERT_EQ(r.status, 3);
  json doc = json::parse(r.out);
  EXPECT_EQ(doc["entries"].size(), 2u);
  const json error = {{"message", "unexpected token: note"},
                      {"inline", false},
                      {"file", path},
                      {"line", 6},
                      {"column", 3}};
  // Comparing whole objects also fails on an additional or missing member. The same error must
  // stand alone in "error" and as the single element of "errors".
  EXPECT_EQ(doc["error"], error);
  EXPECT_EQ(doc["errors"], json::array({error}));
}

TEST(DumpTest, RecoverReadsOnAndListsEveryError) {
  std::string path = fixture("invalid/three-errors.bib");
  // The plain read ends early and yields 4 entries, where --recover yields the 7 listed below.
  ToolRun plain = zelbib("dump " + path);
  EXPECT_EQ(plain.status, 3);
  EXPECT_EQ(json::parse(plain.out)["entries"].size(), 4u);

  ToolRun r = zelbib("dump --recover " + path);
  ASSERT_EQ(r.status, 3);
  json doc = json::parse(r.out);
  std::vector<std::string> keys;
  for (const json& e : doc["entries"]) keys.push_back(e["key"]);
  EXPECT_EQ(keys, (std::vector<std::string>{"good1", "stray", "good2", "nocomma", "good3",
                                            "noequal", "good4"}));
  ASSERT_EQ(doc["errors"].size(), 2u);
  // "error" repeats the first element of "errors", so a reader that looks only at "error" sees the
  // earliest one. The message also says what recovery kept and lost of the damaged entry.
  EXPECT_EQ(doc["error"], doc["errors"][0]);
  EXPECT_EQ(doc["errors"][0], json({{"message",
                                     "unexpected token: year; entry nocomma kept title, lost 1 "
                                     "field after line 19"},
                                    {"inline", false},
                                    {"file", path},
                                    {"line", 19},
                                    {"column", 3}}));
  EXPECT_EQ(doc["errors"][1]["line"], 25);
  EXPECT_EQ(doc["comment"], "\ntrailing text\n");
}

TEST(DumpTest, ThreadsDoNotChangeTheOutput) {
  // Large enough to be read in pieces: the three-error file many times over, warnings on, and a
  // macro that each copy defines again from its text so far.
  const std::string one = slurp(fixture("invalid/three-errors.bib")) +
                          "@misc{q, t = \"a \\\" b\", t = {again}}\n"
                          "@string{m = m # {x} # undef}\n@misc{u, t = m % m's text so far\n}\n";
  std::string text;
  while (text.size() < 300000) text += one;
  const std::string path = temp("large.bib");
  std::ofstream(path, std::ios::binary) << text;
  for (const char* mode : {"", "--recover "}) {
    // The single-threaded run is the reference for status, output and warnings. Only the --recover
    // mode gets past the first error to the later copies, where a definition of m needs the one
    // before it, possibly from another piece.
    ToolRun single = zelbib(std::string("dump --quote warn --threads 1 ") + mode + path);
    for (const char* threads : {"2", "7", "0"}) {
      ToolRun r = zelbib(std::string("dump --quote warn --threads ") + threads + " " + mode + path);
      EXPECT_EQ(r.status, single.status) << mode << threads;
      EXPECT_EQ(r.out, single.out) << mode << threads;
      EXPECT_EQ(r.err, single.err) << mode << threads;
    }
  }
  EXPECT_EQ(zelbib("dump --threads x " + path).status, 2);
}

TEST(DumpTest, AFifoWaitsForItsWriterAndAFolderIsRefused) {
  const std::string fifo = temp("fifo.bib");
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO blocks until the other end is opened too, so the writer needs its own thread.
  // The pause makes it likely that the tool is already waiting when the writer arrives.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ofstream(fifo) << "@misc{k, title = {T}}\n";
  });
  // The tool must run before the join: the writer cannot finish until something opens the FIFO for
  // reading.
  ToolRun r = zelbib("dump " + fifo);
  writer.join();
  EXPECT_EQ(r.status, 0) << "124: it waited";
  EXPECT_EQ(json::parse(r.out)["entries"].size(), 1u);
  std::remove(fifo.c_str());

  // As the host's import refuses it: failed, with the reason.
  const std::string folder = temp("folder.bib");
  ::mkdir(folder.c_str(), 0700);
  r = zelbib("dump " + folder);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zelbib: cannot open " + folder + ": Is a directory\n");
  ::rmdir(folder.c_str());
}

TEST(DumpTest, OutputIsReplacedWholeOrNotAtAll) {
  const std::string out = temp("kept.json");
  std::ofstream(out) << "before";
  ::chmod(out.c_str(), 0640);
  // A read with errors still replaces the old file. The result must parse as one JSON document, so
  // nothing of "before" may remain, and the file must keep its 0640 mode.
  ToolRun r = zelbib("dump -o " + out + " " + fixture("invalid/missing-comma.bib"));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(json::parse(slurp(out))["entries"].size(), 2u);
  struct stat st;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // The parent folder does not exist, so the output cannot be created. Status 4 tells this from an
  // input that cannot be opened, which gives 1.
  const std::string missing = temp("no-such-folder") + "/out.json";
  r = zelbib("dump -o " + missing + " " + fixture("valid/entries.bib"));
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("zelbib: cannot write " + missing + ": "), std::string::npos) << r.err;
  std::remove(out.c_str());
}

TEST(DumpTest, QuoteOptionAndUsageErrors) {
  std::string path = fixture("valid/escaped-quote.bib");
  // The same file gives 3 by default but 0 with accept and with warn; only the warn run is also
  // checked for its message.
  EXPECT_EQ(zelbib("dump " + path).status, 3);
  EXPECT_EQ(zelbib("dump --quote accept " + path).status, 0);
  ToolRun warn = zelbib("dump --quote warn " + path);
  EXPECT_EQ(warn.status, 0);
  EXPECT_EQ(warn.err.rfind("Warning--Strict BibTeX would not accept", 0), 0u);
  EXPECT_EQ(zelbib("dump --quote lax " + path).status, 2);
  EXPECT_EQ(zelbib("dump").status, 2);
  ToolRun missing = zelbib("dump /nonexistent/none.bib");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "zelbib: cannot open /nonexistent/none.bib: No such file or directory\n");
}

TEST(DumpTest, BytesSurviveTheRoundTrip) {
  std::string path = temp("bytes.bib");
  // E9 followed by a space is not valid UTF-8 and comes out as the lone surrogate DC00 + E9 =
  // DCE9, while the valid pair C3 A9 passes unchanged. The output is searched as raw text because
  // the JSON parser would reject a lone surrogate.
  std::ofstream(path, std::ios::binary) << "@misc{k, title = {Caf\xE9 \xC3\xA9\x7F}}";
  ToolRun r = zelbib("dump " + path);
  ASSERT_EQ(r.status, 0);
  // DEL escaped as the host's JSON writes it.
  EXPECT_NE(r.out.find("\"Caf\\udce9 \xC3\xA9\\u007f\""), std::string::npos);
}

}  // namespace
