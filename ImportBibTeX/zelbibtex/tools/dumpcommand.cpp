// The dump subcommand: every entry, macro, preamble part and comment the reader produced.
#include <unistd.h>

#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "atomicwrite.h"
#include "commands.h"
#include "jsonbytes.h"
#include "zelbibtex/file.h"

namespace zelbibtool {

namespace {

using nlohmann::ordered_json;

struct DumpOptions {
  std::string quote = "strict";
  std::string output;
  std::string input;
  bool recover = false;
  unsigned threads = 0;
};

const char* partTypeName(zelbib::ValuePartType t) {
  switch (t) {
    case zelbib::Braced:
      return "Braced";
    case zelbib::Quoted:
      return "Quoted";
    case zelbib::Number:
      return "Number";
    case zelbib::String:
      return "String";
  }
  return "Unknown";
}

// Fields and strings hold their parts in different sequences.
template <class Parts>
ordered_json partsJson(const Parts& parts) {
  ordered_json list = ordered_json::array();
  for (const zelbib::ValuePart& p : parts)
    list.push_back({{"type", partTypeName(p.type())}, {"content", p.content()}});
  return list;
}

ordered_json fileJson(const zelbib::File& file) {
  ordered_json entries = ordered_json::array();
  for (const zelbib::FileEntry& e : file.entries()) {
    ordered_json fields = ordered_json::array();
    for (const auto& kv : e.fields()) {
      fields.push_back({{"key", kv.first},
                        {"name", kv.second.name()},
                        {"line", kv.second.line()},
                        {"parts", partsJson(kv.second.valueParts())},
                        {"value", e.field(kv.first).value()}});
    }
    entries.push_back({{"type", e.type()},
                       {"key", e.key()},
                       {"line", e.line()},
                       {"sortKey", e.sortKey()},
                       {"comment", e.comment()},
                       {"fields", fields}});
  }
  ordered_json strings = ordered_json::array();
  for (const auto& kv : file.strings())
    strings.push_back({{"name", kv.first},
                       {"parts", partsJson(kv.second)},
                       {"text", file.stringText(kv.first, true)}});
  ordered_json preamble = ordered_json::array();
  for (const auto& component : file.preambleComponents()) preamble.push_back(partsJson(component));

  ordered_json doc;
  doc["entries"] = entries;
  doc["strings"] = strings;
  doc["preamble"] = preamble;
  doc["comment"] = file.comment();
  return doc;
}

ordered_json errorJson(const zelbib::parsing_error& e) {
  return {{"message", e.what()},
          {"inline", e.isInline()},
          {"file", e.fileName()},
          {"line", e.line()},
          {"column", e.column()}};
}

// Sends what the reader writes to standard output (its warnings) to standard error while it
// lives, so that standard output carries the JSON alone.
class WarningsToStderr {
 public:
  WarningsToStderr() : saved_(std::cout.rdbuf(std::cerr.rdbuf())) {}
  ~WarningsToStderr() { std::cout.rdbuf(saved_); }
  WarningsToStderr(const WarningsToStderr&) = delete;
  WarningsToStderr& operator=(const WarningsToStderr&) = delete;

 private:
  std::streambuf* saved_;
};

void runDump(const DumpOptions& options) {
  static const std::map<std::string, int> kQuote = {{"strict", zelbib::File::StrictQuote},
                                                    {"warn", zelbib::File::WarnQuote},
                                                    {"accept", zelbib::File::AcceptQuote}};

  // The library reads a missing file as an empty one; a user asking for a dump wants to know.
  // Tested without opening: opening a FIFO would wait for a writer.
  if (::access(options.input.c_str(), R_OK) != 0) {
    std::cerr << "zelbib: cannot open " << options.input << "\n";
    throw CLI::RuntimeError(kCannotOpen);
  }

  zelbib::File file;
  std::vector<zelbib::parsing_error> errors;
  {
    WarningsToStderr redirect;
    if (options.recover) {
      errors =
          file.readFromFileRecovering(options.input, kQuote.at(options.quote), options.threads);
    } else {
      try {
        file.readFromFile(options.input, kQuote.at(options.quote), options.threads);
      } catch (const zelbib::parsing_error& e) {
        errors.push_back(e);
      }
    }
  }
  ordered_json doc = fileJson(file);
  ordered_json list = ordered_json::array();
  for (const zelbib::parsing_error& e : errors) list.push_back(errorJson(e));
  doc["error"] = errors.empty() ? ordered_json(nullptr) : list.front();
  doc["errors"] = list;
  std::string text = jsonText(doc, 2) + "\n";

  if (options.output.empty()) {
    std::cout << text << std::flush;
  } else {
    try {
      writeAtomically(options.output, text);
    } catch (const std::runtime_error& e) {
      std::cerr << "zelbib: " << e.what() << "\n";
      throw CLI::RuntimeError(kCannotOpen);
    }
  }
  if (!errors.empty()) throw CLI::RuntimeError(kParseFailed);
}

}  // namespace

void addDumpCommand(CLI::App& app) {
  auto options = std::make_shared<DumpOptions>();
  CLI::App* dump = app.add_subcommand("dump", "Write what the reader makes of FILE as JSON");
  dump->add_option("--quote", options->quote,
                   "Escaped double quotes in quoted values: strict (an error), warn, accept")
      ->check(CLI::IsMember({"strict", "warn", "accept"}));
  dump->add_flag("--recover", options->recover,
                 "Read on after each error, from the next line that begins with '@'");
  dump->add_option("--threads", options->threads,
                   "Threads of the reader (default 0: every core the process may use); the "
                   "output does not depend on it")
      ->option_text("N");
  dump->add_option("-o,--output", options->output, "Write the JSON to OUT instead of stdout")
      ->option_text("OUT");
  dump->add_option("FILE", options->input, "The .bib file to read")->required();
  dump->callback([options] { runDump(*options); });
}

}  // namespace zelbibtool
