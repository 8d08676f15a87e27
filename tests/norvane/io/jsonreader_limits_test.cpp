// The JSON reader under a 3 GiB address-space cap: its memory follows the graph it builds, not
// the text it reads past or keeps for later.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "scratchdir.h"

namespace nrv {
namespace {

struct CappedRead {
  int status = -1;
  long peakKb = 0;
};

// Reads `path` in a child process capped at 3 GiB of address space: its exit status (0 read
// with `nodes` nodes, 1 refused, 2 out of memory, 3 another count) and its peak resident size.
CappedRead readCapped(const std::string& path, unsigned nodes) {
  pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit cap = {3ul << 30, 3ul << 30};
    ::setrlimit(RLIMIT_AS, &cap);
    int status = 0;
    try {
      Graph g;
      readJsonFile(path, g);
      status = g.numberOfNodes() == nodes ? 0 : 3;
    } catch (const io_error& e) {
      std::fprintf(stderr, "%s\n", e.what());
      status = 1;
    } catch (const std::bad_alloc&) {
      status = 2;
    }
    ::_exit(status);
  }
  CappedRead r;
  int status = 0;
  struct rusage usage;
  ::wait4(pid, &status, 0, &usage);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.peakKb = usage.ru_maxrss;
  return r;
}

void writeFile(const std::string& path, const std::function<void(std::ofstream&)>& body) {
  std::ofstream out(path, std::ios::binary);
  body(out);
}

void nodeList(std::ofstream& out, unsigned nodes) {
  out << "\"nodes\": [";
  for (unsigned i = 0; i < nodes; ++i) out << (i ? ", " : "") << i;
  out << "], \"edges\": []";
}

// A property "year" of every node, its values before or after its name and type, each value
// padded with blanks when `padding`.
void yearProperty(std::ofstream& out, unsigned nodes, bool valuesFirst, size_t padding) {
  std::string blanks(padding, ' ');
  out << "{";
  if (!valuesFirst) out << "\"name\": \"year\", \"type\": \"int\", ";
  out << "\"nodeDefault\": 0, \"edgeDefault\": 0, \"nodes\": {";
  for (unsigned i = 0; i < nodes; ++i) out << (i ? "," : "") << blanks << '"' << i << "\": 1999";
  out << "}, \"edges\": {}";
  if (valuesFirst) out << ", \"type\": \"int\", \"name\": \"year\"";
  out << "}";
}

TEST(JsonReaderLimitsTest, IgnoredMembersAndEarlyValuesCostNoMoreThanTheGraph) {
  if (ZB_LIMITS_SANITIZED) GTEST_SKIP() << "heavy: runs in the plain build";
  zbtest::ScratchDir dir;
  const unsigned kNodes = 1000000;
  // The graph in the writer's order: what reading must cost.
  writeFile(dir / "plain.json", [&](std::ofstream& out) {
    out << "{";
    nodeList(out, kNodes);
    out << ", \"properties\": [";
    yearProperty(out, kNodes, false, 0);
    out << "]}";
  });
  // The same graph after 100 MB of an ignored member, and a property whose values, with
  // 40 MB of blanks among them, come before its name and type.
  writeFile(dir / "hostile.json", [&](std::ofstream& out) {
    out << "{\"ignored\": [";
    for (unsigned i = 0; i < 50000000; ++i) out << (i ? ",0" : "0");
    out << "], ";
    nodeList(out, kNodes);
    out << ", \"properties\": [";
    yearProperty(out, kNodes, true, 40);
    out << "]}";
  });
  const CappedRead plain = readCapped(dir / "plain.json", kNodes);
  const CappedRead hostile = readCapped(dir / "hostile.json", kNodes);
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(hostile.status, 0);
  std::printf("peak %ld KiB in the writer's order, %ld KiB for the hostile file\n", plain.peakKb,
              hostile.peakKb);
  // The early values wait as about 14 bytes each; the 190 MB of text never sit in memory.
  EXPECT_LT(hostile.peakKb, plain.peakKb + 32 * 1024);
}

}  // namespace
}  // namespace nrv
