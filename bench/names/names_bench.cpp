// Benchmark: splitting every author and editor field of the benchmark bibliography into names.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zelbibtex/author.h"
#include "zelbibtex/base.h"
#include "zelbibtex/value.h"

namespace {

// Times two ways of reading the same field texts: splitting them into author names, and parsing
// them with the value grammar. The path starts as the build's default and main may replace it;
// fields() reads the file once, at its first call, and both benchmarks share the result. The path
// must therefore be set before the benchmarks run.
std::string fieldsPath = ZB_NAMES_FIELDS;

// The field texts, NUL-terminated one after the other as extract_fields.py writes them.
const std::vector<std::string>& fields() {
  static const std::vector<std::string> texts = [] {
    std::ifstream in(fieldsPath, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> v;
    std::size_t begin = 0;
    // Text after the last NUL is dropped, and two NULs in a row give an empty text. A file that
    // cannot be opened gives an empty list.
    for (std::size_t end; (end = all.find('\0', begin)) != std::string::npos; begin = end + 1)
      v.push_back(all.substr(begin, end - begin));
    return v;
  }();
  return texts;
}

void BM_AuthorListReadFrom(benchmark::State& state) {
  const std::vector<std::string>& texts = fields();
  if (texts.empty()) {
    state.SkipWithError(("no field texts in " + fieldsPath).c_str());
    return;
  }
  zelbib::AuthorList list;
  std::size_t names = 0;
  std::size_t errors = 0;
  for (auto _ : state) {
    for (const std::string& t : texts) {
      // A text that fails to parse is counted, and the pass goes on with the next.
      try {
        list.readFrom(t.c_str());
      } catch (const zelbib::parsing_error&) {
        ++errors;
      }
      names += list.size();
      benchmark::DoNotOptimize(list.data());
    }
  }
  // Names and errors add up over all iterations, so dividing by their number gives the figures of
  // one pass, while the rate sets the whole sum against the measured time.
  const double runs = static_cast<double>(state.iterations());
  state.counters["fields"] = static_cast<double>(texts.size());
  state.counters["names"] = static_cast<double>(names) / runs;
  state.counters["errors"] = static_cast<double>(errors) / runs;
  state.counters["names_per_s"] =
      benchmark::Counter(static_cast<double>(names), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AuthorListReadFrom)->Unit(benchmark::kMillisecond);

// The same texts through the value grammar alone, as author lists read those the direct
// reader gives up on.
void BM_TextReadFrom(benchmark::State& state) {
  const std::vector<std::string>& texts = fields();
  zelbib::Text text;
  std::size_t words = 0;
  for (auto _ : state) {
    for (const std::string& t : texts) {
      text.readFrom(t, ",");
      words += text.nbWords();
    }
  }
  state.counters["fields_per_s"] = benchmark::Counter(
      static_cast<double>(texts.size() * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["words_per_s"] =
      benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextReadFrom)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // --fields=FILE replaces the texts extracted at build time.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--fields=", 9) == 0) fieldsPath = argv[i] + 9;
  // The library takes out the flags it knows and leaves --fields in place, which does no harm
  // since unrecognized arguments are not reported here.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
