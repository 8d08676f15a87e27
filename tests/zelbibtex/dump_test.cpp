// The zelbib dump command, run as a program on fixture files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "scratchdir.h"

namespace {

using nlohmann::json;

struct ToolRun {
  int status = -1;
  std::string out;
};

// Runs zelbib with `args` (stderr dropped) and returns its exit status and standard output.
ToolRun zelbib(const std::string& args) {
  ToolRun r;
  std::string command = std::string(ZELBIB_TOOL) + " " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string fixture(const std::string& name) {
  return std::string(ZB_TEST_DATA_DIR) + "/zelbibtex/" + name;
}

TEST(DumpTest, WritesTheWholeFileAsJson) {
  std::string path = fixture("valid/entries.bib");
  ToolRun r = zelbib(path);
  EXPECT_EQ(r.status, 2);

  zbtest::ScratchDir dir;
  std::string out = dir / "dump.json";
  r = zelbib("dump -o " + out + " " + path);
  ASSERT_EQ(r.status, 0);
  // Only the warning reaches standard output when the JSON goes to a file.
  EXPECT_EQ(r.out, "Warning--multiple field title in berkel2016 -> extra ignored-- in " + path +
                       ", line 16\n");
  std::ifstream in(out);
  json doc = json::parse(in);

  EXPECT_TRUE(doc["error"].is_null());
  ASSERT_EQ(doc["entries"].size(), 2u);
  const json& velt = doc["entries"][0];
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
  EXPECT_EQ(velt["fields"][1]["key"], "journal");
  EXPECT_EQ(velt["fields"][1]["parts"][0]["type"], "String");
  EXPECT_EQ(velt["fields"][1]["value"], "Journal of Computational Graphs");
  EXPECT_EQ(velt["fields"][3]["parts"][1]["type"], "Quoted");
  EXPECT_EQ(velt["fields"][4]["parts"][0]["type"], "Number");

  EXPECT_EQ(doc["strings"], json::parse(R"([
      {"name": "acm", "parts": [{"type": "Braced", "content": "ACM"},
                                {"type": "Quoted", "content": " Press"}], "text": "ACM Press"},
      {"name": "jcg", "parts": [{"type": "Quoted", "content": "Journal of Computational Graphs"}],
       "text": "Journal of Computational Graphs"}])"));
  EXPECT_EQ(doc["preamble"].size(), 2u);
  EXPECT_EQ(doc["preamble"][1], json::parse(R"([{"type": "Braced", "content": "second"}])"));
  EXPECT_EQ(doc["comment"], "\n\nTrailing text.\n");
}

TEST(DumpTest, ReportsAFailureWithWhatWasRead) {
  std::string path = fixture("invalid/missing-comma.bib");
  ToolRun r = zelbib("dump " + path);
  ASSERT_EQ(r.status, 1);
  json doc = json::parse(r.out);
  EXPECT_EQ(doc["entries"].size(), 2u);
  EXPECT_EQ(doc["error"], json({{"message", "unexpected token: note"},
                                {"inline", false},
                                {"file", path},
                                {"line", 6},
                                {"column", 3}}));
}

TEST(DumpTest, QuoteOptionAndUsageErrors) {
  std::string path = fixture("valid/escaped-quote.bib");
  EXPECT_EQ(zelbib("dump " + path).status, 1);
  EXPECT_EQ(zelbib("dump --quote accept " + path).status, 0);
  ToolRun warn = zelbib("dump --quote warn " + path);
  EXPECT_EQ(warn.status, 0);
  EXPECT_EQ(warn.out.rfind("Warning--Strict BibTeX would not accept", 0), 0u);
  EXPECT_EQ(zelbib("dump --quote lax " + path).status, 2);
  EXPECT_EQ(zelbib("dump").status, 2);
  EXPECT_EQ(zelbib("dump /nonexistent/none.bib").status, 3);
}

TEST(DumpTest, BytesSurviveTheRoundTrip) {
  zbtest::ScratchDir dir;
  std::string path = dir / "bytes.bib";
  std::ofstream(path, std::ios::binary) << "@misc{k, title = {Caf\xE9 \xC3\xA9\x7F}}";
  ToolRun r = zelbib("dump " + path);
  ASSERT_EQ(r.status, 0);
  // DEL escaped as the host's JSON writes it.
  EXPECT_NE(r.out.find("\"Caf\\udce9 \xC3\xA9\\u007f\""), std::string::npos);
}

}  // namespace
