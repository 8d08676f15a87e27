// Reads one .bib file with File::readFromFile (or, with --recover, readFromFileRecovering), on
// the threads of --threads N (default 1; 0: every core), and reports the speed and the peak
// memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "zelbibtex/file.h"

int main(int argc, char** argv) {
  bool recover = false;
  unsigned threads = 1;
  for (;;) {
    if (argc > 1 && std::string(argv[1]) == "--recover") {
      recover = true;
      --argc;
      ++argv;
    } else if (argc > 2 && std::string(argv[1]) == "--threads") {
      threads = static_cast<unsigned>(std::stoul(argv[2]));
      argc -= 2;
      argv += 2;
    } else {
      break;
    }
  }
  std::string path = argc > 1 ? argv[1] : ZB_SHARED_DATA_DIR "/bench.bib";
  std::ifstream probe(path, std::ios::binary | std::ios::ate);
  if (!probe) {
    std::cerr << "read_bench: cannot open " << path << "\n";
    return 3;
  }
  double megabytes = static_cast<double>(probe.tellg()) / 1e6;

  // Warnings of the reader are not what is measured.
  std::ostringstream warnings;
  std::streambuf* saved = std::cout.rdbuf(warnings.rdbuf());
  auto start = std::chrono::steady_clock::now();
  auto file = std::make_unique<zelbib::File>();
  int status = 0;
  size_t errors = 0;
  if (recover) {
    errors = file->readFromFileRecovering(path, zelbib::File::StrictQuote, threads).size();
  } else {
    try {
      file->readFromFile(path, zelbib::File::StrictQuote, threads);
    } catch (const zelbib::parsing_error& e) {
      std::cerr << "read_bench: " << e.what() << "\n";
      status = 1;
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout.rdbuf(saved);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  double peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::printf("file %s: %.2f MB, %zu entries, %zu macros", path.c_str(), megabytes,
              file->entries().size(), file->strings().size());
  if (recover) std::printf(", %zu errors read past", errors);
  std::printf("\n");
  std::printf("read %.3f s, %.1f MB/s, peak %.1f MiB (%.2f x file)\n", seconds, megabytes / seconds,
              peakMiB, peakMiB * 1.048576 / megabytes);
  // Freeing the file is part of what a whole process pays.
  start = std::chrono::steady_clock::now();
  file.reset();
  std::printf("freed %.3f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return status;
}
