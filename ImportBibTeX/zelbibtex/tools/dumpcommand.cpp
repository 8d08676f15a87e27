// The dump subcommand: every entry, macro, preamble part and comment the reader produced.
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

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
  doc["error"] = nullptr;
  return doc;
}

void runDump(const DumpOptions& options) {
  static const std::map<std::string, int> kQuote = {{"strict", zelbib::File::StrictQuote},
                                                    {"warn", zelbib::File::WarnQuote},
                                                    {"accept", zelbib::File::AcceptQuote}};

  // The library reads a missing file as an empty one; a user asking for a dump wants to know.
  if (!std::ifstream(options.input)) {
    std::cerr << "zelbib: cannot open " << options.input << "\n";
    throw CLI::RuntimeError(kCannotOpen);
  }

  zelbib::File file;
  ordered_json error = nullptr;
  try {
    file.readFromFile(options.input, kQuote.at(options.quote));
  } catch (const zelbib::parsing_error& e) {
    error = {{"message", e.what()},
             {"inline", e.isInline()},
             {"file", e.fileName()},
             {"line", e.line()},
             {"column", e.column()}};
  }
  ordered_json doc = fileJson(file);
  doc["error"] = error;
  std::string text = jsonText(doc, 2) + "\n";

  if (options.output.empty()) {
    std::cout << text << std::flush;
  } else {
    std::ofstream out(options.output, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
      std::cerr << "zelbib: cannot write " << options.output << "\n";
      throw CLI::RuntimeError(kCannotOpen);
    }
  }
  if (!error.is_null()) throw CLI::RuntimeError(kParseFailed);
}

}  // namespace

void addDumpCommand(CLI::App& app) {
  auto options = std::make_shared<DumpOptions>();
  CLI::App* dump = app.add_subcommand("dump", "Write what the reader makes of FILE as JSON");
  dump->add_option("--quote", options->quote,
                   "Escaped double quotes in quoted values: strict (an error), warn, accept")
      ->check(CLI::IsMember({"strict", "warn", "accept"}));
  dump->add_option("-o,--output", options->output, "Write the JSON to OUT instead of stdout")
      ->option_text("OUT");
  dump->add_option("FILE", options->input, "The .bib file to read")->required();
  dump->callback([options] { runDump(*options); });
}

}  // namespace zelbibtool
