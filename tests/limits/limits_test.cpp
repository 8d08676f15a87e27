// Hostile and huge inputs: memory and size limits, deep nesting, stray bytes, truncation at
// every byte, and paths that are no regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "forceutf8.h"
#include "scratchdir.h"
#include "testfiles.h"
#include "zelbibtex/author.h"
#include "zelbibtex/base.h"
#include "zelbibtex/file.h"
#include "zelbibtex/value.h"

namespace fs = std::filesystem;

namespace {

// Sizes that take long under the sanitizers run in the plain build only.
#define SKIP_WHEN_SANITIZED() \
  if (ZB_LIMITS_SANITIZED) GTEST_SKIP() << "heavy: runs in the plain build"

// In the build tree: the large files do not fit every temporary folder.
const fs::path& workDir() {
  fs::create_directories(ZB_LIMITS_WORK_DIR);
  static const zbtest::ScratchDir dir(ZB_LIMITS_WORK_DIR);
  return dir.path();
}

using zbtest::slurp;

// What a read made: the keys of its entries and the error, if any.
struct Read {
  std::vector<std::string> keys;
  bool failed = false;
  zelbib::parsing_error error{""};
};

// Reads `text` through a file, with the reader's warnings captured.
Read readText(const std::string& text, int option = zelbib::File::AcceptQuote,
              zelbib::File* into = nullptr) {
  static const fs::path p = workDir() / "input.bib";
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  zelbib::File local;
  zelbib::File& f = into ? *into : local;
  Read r;
  std::ostringstream warnings;
  std::streambuf* old = std::cout.rdbuf(warnings.rdbuf());
  try {
    f.readFromFile(p.string(), option);
  } catch (const zelbib::parsing_error& e) {
    r.failed = true;
    r.error = e;
  }
  std::cout.rdbuf(old);
  for (const auto& e : f.entries()) r.keys.push_back(e.key());
  return r;
}

// Output, exit status and peak memory of limits_probe run on `file`.
struct Probe {
  std::string out;
  int status = -1;
  long peakKb = 0;
};

// `recover`: read on after errors; `seconds`: a watchdog (SIGALRM) on the probe, 0 for none.
Probe probe(const fs::path& file, bool recover = false, unsigned seconds = 0,
            const char* threads = "1") {
  Probe p;
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) return p;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFd[1], 1);
    ::close(pipeFd[0]);
    if (seconds > 0) ::alarm(seconds);
    if (recover)
      ::execl(ZB_LIMITS_PROBE, ZB_LIMITS_PROBE, "--threads", threads, "--recover", file.c_str(),
              static_cast<char*>(nullptr));
    else
      ::execl(ZB_LIMITS_PROBE, ZB_LIMITS_PROBE, "--threads", threads, file.c_str(),
              static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFd[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipeFd[0], buf, sizeof buf)) > 0) p.out.append(buf, static_cast<size_t>(n));
  ::close(pipeFd[0]);
  int status = 0;
  struct rusage usage;
  ::wait4(pid, &status, 0, &usage);
  p.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  p.peakKb = usage.ru_maxrss;
  return p;
}

// A bibliography of ordinary entries (the shape of a large real catalogue) of at least `bytes`.
size_t writeCatalogue(const fs::path& p, size_t bytes) {
  std::ofstream out(p, std::ios::binary);
  out << "@string{j-TUGboat = \"TUGboat\"}\n@string{ack-nhfb = \"N. H. F. B.\"}\n";
  size_t written = 0, n = 0;
  std::string e;
  while (written < bytes) {
    std::string k = std::to_string(n++);
    e = "@Article{Key" + k + ",\n  author =       \"Anna B. Carlsson" + k +
        " and D. E. Fischer and Georg van Houten\",\n"
        "  title =        \"On the Typesetting of {Mathematical} Formulae, part " +
        k +
        "\",\n  journal =      j-TUGboat,\n  volume =       \"12\",\n  number =       \"3\",\n"
        "  pages =        \"345--356\",\n  month =        sep,\n  year =         1991,\n"
        "  ISSN =         \"0896-3207\",\n  bibdate =      \"Fri Jul 13 10:24:20 MDT 2007\",\n"
        "  URL =          \"http://www.example.org/tb12-3/tb33carlsson" +
        k + ".pdf\",\n  acknowledgement = ack-nhfb,\n}\n\n";
    out << e;
    written += e.size();
  }
  return n;
}

// Most of the peak is the per-field objects of the entry model (about 3.9 times the file).
TEST(LimitsTest, LargeFileReadsWithinFourTimesItsSize) {
  SKIP_WHEN_SANITIZED();
  std::error_code ec;
  // The generated input takes 500 MB of disk, more than a small CI machine may have.
  if (fs::space(workDir(), ec).available < (uintmax_t{1} << 30) || ec) {
    GTEST_SKIP() << "less than 1 GiB free in " << workDir();
  }
  fs::path p = workDir() / "large.bib";
  size_t entries = writeCatalogue(p, 500u << 20);
  uintmax_t size = fs::file_size(p);
  // On one thread and on every core.
  for (const char* threads : {"1", "0"}) {
    Probe r = probe(p, false, 0, threads);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("entries " + std::to_string(entries) + "\n"), std::string::npos) << r.out;
    double ratio = static_cast<double>(r.peakKb) * 1024 / static_cast<double>(size);
    std::printf("%ju bytes, %zu entries, threads %s: peak %ld KiB, %.2f times the file\n", size,
                entries, threads, r.peakKb, ratio);
    // On every core the file's entries are made anew from those of the pieces, whose memory the
    // threads that read them keep: about a quarter of this file more, on entries this small.
    EXPECT_LE(ratio, std::string(threads) == "1" ? 4.0 : 4.25) << "threads " << threads;
  }
  fs::remove(p);
}

TEST(LimitsTest, HundredMegabyteFieldValue) {
  SKIP_WHEN_SANITIZED();
  fs::path p = workDir() / "field.bib";
  const size_t size = 100u << 20;
  {
    std::ofstream out(p, std::ios::binary);
    out << "@misc{big, note = {";
    std::string words;
    for (int i = 0; i < 1 << 16; ++i) words += i % 9 == 8 ? ' ' : static_cast<char>('a' + i % 26);
    for (size_t w = 0; w < size / words.size(); ++w) out << words;
    out << "}, title = \"after\"}\n@misc{next, title = {x}}\n";
  }
  Probe r = probe(p);
  fs::remove(p);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "entries 2\nlargest " + std::to_string(size) + "\nlast next\n");
}

TEST(LimitsTest, HundredMegabyteLatin1ValueIsRepaired) {
  SKIP_WHEN_SANITIZED();
  // Every fifth byte a Latin-1 letter: repaired byte by byte in place, this takes hours.
  std::string text;
  text.reserve(100u << 20);
  while (text.size() < (100u << 20)) text += "caf\xe9 ";
  const size_t letters = text.size() / 5;
  forceUtf8String(text);
  ASSERT_EQ(text.size(), letters * 6);
  EXPECT_EQ(text.substr(0, 12), "caf\xc3\xa9 caf\xc3\xa9 ");
  EXPECT_EQ(text.substr(text.size() - 6), "caf\xc3\xa9 ");
}

TEST(LimitsTest, MillionTinyEntries) {
  SKIP_WHEN_SANITIZED();
  fs::path p = workDir() / "tiny.bib";
  {
    std::ofstream out(p, std::ios::binary);
    for (int i = 0; i < 1000000; ++i) out << "@m{k" << i << ",a=1}\n";
  }
  Probe r = probe(p);
  fs::remove(p);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "entries 1000000\nlargest 1\nlast k999999\n");
}

TEST(LimitsTest, DeeplyNestedBracesFailCleanly) {
  const std::string deep = std::string(100000, '{') + "x" + std::string(100000, '}');
  const std::string cases[] = {
      "@misc{first, title={ok}}\n@misc{k, title = " + deep + "}\n",
      "@misc{first, title={ok}}\n@misc{k, title = \"" + deep + "\"}\n",
      "@misc{first, title={ok}}\n@string{s = " + deep + "}\n",
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.substr(26, 20));
    Read r = readText(c);
    ASSERT_TRUE(r.failed);
    EXPECT_NE(std::string(r.error.what()).find("nested too deeply"), std::string::npos)
        << r.error.what();
    EXPECT_FALSE(r.error.isInline());
    EXPECT_EQ(r.error.line(), 2u);
    EXPECT_GE(r.keys.size(), 1u);
    EXPECT_EQ(r.keys[0], "first");
  }
  // A thousand levels are still fine.
  std::string ok = std::string(999, '{') + "x" + std::string(999, '}');
  EXPECT_FALSE(readText("@misc{k, title = {" + ok + "}}").failed);

  zelbib::Text t;
  EXPECT_THROW(t.readFrom(deep, ""), zelbib::parsing_error);
  zelbib::AuthorList a;
  EXPECT_THROW(a.readFrom(deep.c_str()), zelbib::parsing_error);
  EXPECT_TRUE(a.empty());
}

TEST(LimitsTest, ControlAndHighBytesAnywhere) {
  // '#' marks where the stray byte goes.
  const std::string templates[] = {
      "free # text\n@misc{k, title = {T}}",
      "@mi#sc{k, title = {T}}",
      "@misc{k#ey, title = {T}}",
      "@misc{key, ti#tle = {T}}",
      "@misc{key, title = {a#b}}",
      "@misc{key, title = \"a#b\"}",
      "@misc{key, title = 12#3}",
      "@string{s#x = {v}}",
      "@comment{a#b}\n@misc{k, t = {T}}",
      "@misc{key, title = {T}}#",
      "@misc{key, title = {T}} x#\n@misc{k2, t={U}}",
  };
  std::vector<int> bytes = {0, 1, 2};
  for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(b);
  for (const auto& tpl : templates) {
    for (int b : bytes) {
      std::string text = tpl;
      text.replace(text.find('#'), 1, 1, static_cast<char>(b));
      SCOPED_TRACE(tpl + " byte " + std::to_string(b));
      zelbib::File f;
      Read r = readText(text, zelbib::File::AcceptQuote, &f);
      if (r.failed) {
        EXPECT_NE(std::string(r.error.what()), "") << "empty message";
        continue;
      }
      // High bytes inside a value are kept exactly.
      if (b >= 0x80 && tpl.find("{a#b}") != std::string::npos && tpl[1] == 'm') {
        ASSERT_EQ(f.entries().size(), 1u);
        EXPECT_EQ(f.entries()[0].field("title").value(), std::string("a") + char(b) + "b");
      }
    }
  }
  // Free text and values take high bytes, free text bytes 0 to 2 too; inside a command those are
  // refused with a location.
  EXPECT_FALSE(readText("caf\xe9 \xff\n@misc{k, t = {\x80\xfe}}").failed);
  EXPECT_FALSE(readText(std::string("a\x01 b\x02\x00", 7)).failed);
  Read r = readText("@misc{k, t = 1\x01}");
  ASSERT_TRUE(r.failed);
  EXPECT_TRUE(r.error.isInline());
}

TEST(LimitsTest, TruncatedAnywhere) {
  const std::string full = slurp(fs::path(ZB_TEST_DATA_DIR) / "limits/valid/tokens.bib");
  ASSERT_FALSE(full.empty());
  Read whole = readText(full);
  ASSERT_FALSE(whole.failed) << whole.error.what();
  ASSERT_EQ(whole.keys.size(), 3u);
  size_t failures = 0;
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE("cut after " + std::to_string(n) + " bytes: ..." +
                 full.substr(n > 20 ? n - 20 : 0, n > 20 ? 20 : n));
    Read r = readText(full.substr(0, n));
    failures += r.failed;
    if (r.failed) {
      EXPECT_NE(std::string(r.error.what()), "");
      if (!r.error.isInline()) {
        EXPECT_FALSE(r.error.fileName().empty());
      }
    }
    // What was read is what the whole file begins with; the last key may be cut short.
    ASSERT_LE(r.keys.size(), whole.keys.size());
    for (size_t k = 0; k < r.keys.size(); ++k) {
      if (k + 1 < r.keys.size())
        EXPECT_EQ(r.keys[k], whole.keys[k]);
      else
        EXPECT_EQ(whole.keys[k].rfind(r.keys[k], 0), 0u) << r.keys[k];
    }
  }
  EXPECT_GT(failures, full.size() / 2) << "cuts inside commands must fail";
}

// Runs `body` in a child with a watchdog, so that a read that hangs fails the test instead.
int inChild(const std::function<int()>& body, unsigned seconds = 20) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(seconds);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// 0: read as empty; 1: entries; 2: exception.
int readPath(const fs::path& p) {
  zelbib::File f;
  try {
    f.readFromFile(p.string(), 0);
  } catch (...) {
    return 2;
  }
  return f.entries().empty() && f.comment().empty() ? 0 : 1;
}

TEST(LimitsTest, PathsThatAreNoRegularFileReadAsEmpty) {
  fs::path dir = workDir() / "paths";
  fs::create_directories(dir);
  EXPECT_EQ(inChild([&] { return readPath(dir); }), 0) << "folder";
  EXPECT_EQ(inChild([&] { return readPath(dir / "missing.bib"); }), 0) << "missing";

  fs::path fifo = dir / "fifo.bib";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO waits for its writer, as cat does, and reads what it writes.
  EXPECT_EQ(inChild([&] {
              std::thread writer([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                std::ofstream(fifo) << "@misc{k, title = {T}}\n";
              });
              const int got = readPath(fifo);
              writer.join();
              return got;
            }),
            1)
      << "FIFO with a late writer (128+14: hung)";

  fs::path locked = dir / "locked.bib";
  std::ofstream(locked) << "@misc{k, title = {T}}\n";
  ::chmod(locked.c_str(), 0);
  ::chmod(dir.c_str(), 0755);
  ::chmod(dir.parent_path().c_str(), 0755);
  int got = inChild([&] {
    // Root reads anything; read as nobody then.
    if (::geteuid() == 0 && ::setuid(65534) != 0) return 3;
    return readPath(locked);
  });
  if (got == 3) GTEST_SKIP() << "cannot drop privileges";
  EXPECT_EQ(got, 0) << "unreadable file";
}

// Reading on after errors on files that are an error everywhere: time and memory stay linear.
// The watchdog is far above what a linear read takes and far below a quadratic one.
TEST(LimitsTest, ReadingOnThroughHostileFilesStaysLinear) {
  const size_t size = ZB_LIMITS_SANITIZED ? (1u << 20) : (8u << 20);
  struct Case {
    const char* name;
    std::string (*line)(size_t n, std::mt19937& random);
  };
  const Case cases[] = {
      {"random bytes",
       [](size_t, std::mt19937& random) {
         std::string s(64, '\0');
         for (char& c : s) c = static_cast<char>(random());
         return s;
       }},
      {"a missing comma on every line",
       [](size_t n, std::mt19937&) {
         return "@misc{k" + std::to_string(n) + ", title = {T} year = 2001}\n";
       }},
      {"a brace opened on every line",
       [](size_t n, std::mt19937&) { return "@misc{k" + std::to_string(n) + ", title = {\n"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = workDir() / "hostile.bib";
    {
      std::ofstream out(p, std::ios::binary);
      std::mt19937 random(20261221);
      for (size_t n = 0, written = 0; written < size; ++n) {
        const std::string line = c.line(n, random);
        out << line;
        written += line.size();
      }
    }
    Probe r = probe(p, true, 600);
    fs::remove(p);
    ASSERT_EQ(r.status, 0) << r.out << " (128+14: the watchdog)";
    std::printf("%s: %zu bytes, peak %ld KiB\n", c.name, size, r.peakKb);
    // Each error keeps its entry and its message: on lines this short, about 18 bytes a byte.
    // The sanitizers' own memory would be measured too.
    if (!ZB_LIMITS_SANITIZED) {
      EXPECT_LE(static_cast<double>(r.peakKb) * 1024,
                32.0 * static_cast<double>(size) + (16 << 20));
    }
  }
}

TEST(LimitsTest, HundredThousandAuthors) {
  std::string names;
  for (int i = 0; i < 100000; ++i) {
    if (i) names += " and ";
    names += "Given" + std::to_string(i) + " Q. Family" + std::to_string(i);
  }
  zelbib::AuthorList list;
  list.readFrom(names.c_str());
  ASSERT_EQ(list.size(), 100000u);
  EXPECT_EQ(list[99999].lastJoin(" "), "Family99999");
  EXPECT_EQ(list[99999].firstJoin(" "), "Given99999 Q.");
  EXPECT_EQ(list[0].last().size(), 1u);
}

}  // namespace
