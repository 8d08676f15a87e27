// The zelbib names and text commands, run as a program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Runs the command line tool as a child process and compares its exit status and the JSON on its
// stdout with expected values. Each test passes the arguments to the zelbib helper, which forks,
// collects the output through a pipe and returns both results in a ToolRun. The tests expect
// status 0 for success, 3 for text that cannot be read, with the error described in the JSON, and
// 2 for a missing argument. A status of -1 means that no pipe could be made or that the child did
// not exit normally.
struct ToolRun {
  int status = -1;
  std::string out;
};

// Runs zelbib with `args` passed as they are (no shell), stderr dropped.
ToolRun zelbib(std::vector<std::string> args) {
  ToolRun r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  args.insert(args.begin(), ZELBIB_TOOL);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which stay unchanged until execv replaces the
    // process.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. Unlike exit, _exit runs no exit handlers and flushes no stdio
    // buffers copied from the test process.
    _exit(127);
  }
  // As long as the parent holds a write end, read never reports the end of the output and the loop
  // below would hang.
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  // Reads to the end before waiting: a child with more output than the pipe holds would block, and
  // waitpid with it.
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    r.out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(TextCommandsTest, NamesWritesEachAuthorsParts) {
  const ToolRun r = zelbib({"names", "van Berkel, Ludo and {\\'E}va Nord and Hale, Jr., Owen"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(json::parse(r.out), json::parse(R"({"authors": [
      {"first": ["Ludo"], "von": ["van"], "last": ["Berkel"], "jr": []},
      {"first": ["{\\'E}va"], "von": [], "last": ["Nord"], "jr": []},
      {"first": ["Owen"], "von": [], "last": ["Hale"], "jr": ["Jr."]}], "error": null})"));
}

TEST(TextCommandsTest, NamesReportsFailuresWithTheNamesRead) {
  ToolRun r = zelbib({"names", "Doe and A, B, C, D"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(json::parse(r.out), json::parse(R"({"authors": [
      {"first": [], "von": [], "last": ["Doe"], "jr": []}],
      "error": {"message": "more than 2 comas in name"}})"));

  // The unclosed brace fails while the text is read, before names are split, so not even Doe is
  // listed. The input has 12 characters, hence column 13.
  r = zelbib({"names", "Doe and {Roe"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(json::parse(r.out), json::parse(R"({"authors": [], "error": {"message":
      "zelbib::Text::readFrom:1:13: expecting RBRACE, found ''"}})"));

  EXPECT_EQ(zelbib({"names"}).status, 2);
}

TEST(TextCommandsTest, TextWritesLettersAndRenderings) {
  // The split word becomes a word of its own, and the renderings join words with one space, so
  // "Nord,{" turns into "Nord , {".
  const ToolRun r = zelbib({"text", "--split", ",", "Nord,{\\'E}va x"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(json::parse(r.out), json::parse(R"({
      "words": [[{"single": "N"}, {"single": "o"}, {"single": "r"}, {"single": "d"}],
                [{"single": ","}],
                [{"group": [[{"token": "'"}, {"single": "E"}]]}, {"single": "v"},
                 {"single": "a"}],
                [{"single": "x"}]],
      "raw": "Nord , {\\'E}va x", "braces": "Nord , \\'Eva x",
      "commands": "Nord , {E}va x", "both": "Nord , Eva x", "error": null})"));
}

TEST(TextCommandsTest, TextTranslatesToLatin1Bytes) {
  const ToolRun r = zelbib({"text", "--translate", "{\\'E}va \\v{c}"});
  ASSERT_EQ(r.status, 0);
  // 0xC9 is not UTF-8 on its own, so it is written as an escaped byte.
  EXPECT_NE(r.out.find(R"("single": "\udcc9")"), std::string::npos);
  EXPECT_NE(r.out.find(R"("raw": "{\udcc9}va {c}")"), std::string::npos);
  EXPECT_NE(r.out.find(R"("both": "\udcc9va c")"), std::string::npos);
}

TEST(TextCommandsTest, TextReportsEachKindOfFailure) {
  ToolRun r = zelbib({"text", "Eva {Nord"});
  EXPECT_EQ(r.status, 3);
  json doc = json::parse(r.out);
  EXPECT_EQ(doc["error"], json::parse(R"({"kind": "parsing_error",
      "message": "zelbib::Text::readFrom:1:10: expecting RBRACE, found ''"})"));
  // Only words completed before the error are kept: Eva, but nothing of the open group.
  EXPECT_EQ(doc["words"], json::parse(R"([[{"single": "E"}, {"single": "v"}, {"single": "a"}]])"));
  EXPECT_EQ(doc["raw"], "Eva");

  r = zelbib({"text", "--split", "a b", "x"});
  EXPECT_EQ(r.status, 3);
  doc = json::parse(r.out);
  EXPECT_EQ(doc["error"], json::parse(R"({"kind": "invalid_argument",
      "message": "a b is not a single word"})"));
  EXPECT_EQ(doc["words"], json::array());

  r = zelbib({"text", ""});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(json::parse(r.out)["words"], json::array());
}

}  // namespace
