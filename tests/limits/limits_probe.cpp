// Reads one .bib file in a process of its own, so that a test can measure its peak memory and
// survive a crash: prints the number of entries and the largest field value, or the error.
// With --recover it reads on after errors and prints their number; --threads N first reads on N
// threads (0: every core).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zelbibtex/base.h"
#include "zelbibtex/file.h"

int main(int argc, char** argv) {
  unsigned threads = 1;
  if (argc > 2 && std::string(argv[1]) == "--threads") {
    threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    argc -= 2;
    argv += 2;
  }
  const bool recover = argc == 3 && std::string(argv[1]) == "--recover";
  if (argc != 2 && !recover) {
    std::fprintf(stderr, "usage: limits_probe [--threads N] [--recover] FILE\n");
    return 2;
  }
  zelbib::File file;
  int status = 0;
  if (recover) {
    std::printf("errors %zu\n", file.readFromFileRecovering(argv[2], 0, threads).size());
  } else {
    try {
      file.readFromFile(argv[1], zelbib::File::StrictQuote, threads);
    } catch (const zelbib::parsing_error& e) {
      std::printf("error %s\n", e.what());
      status = 1;
    }
  }
  size_t largest = 0;
  for (const auto& e : file.entries())
    for (const auto& f : e.fields()) {
      size_t n = 0;
      for (const auto& p : f.second.valueParts()) n += p.content().size();
      if (n > largest) largest = n;
    }
  std::printf("entries %zu\nlargest %zu\n", file.entries().size(), largest);
  if (!file.entries().empty()) std::printf("last %s\n", file.entries().back().key().c_str());
  return status;
}
