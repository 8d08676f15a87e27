// The dump subcommand: every entry, macro, preamble part and comment the reader produced.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"
#include "jsonbytes.h"
#include "toolsupport/atomicfile.h"
#include "toolsupport/commandline.h"
#include "zelbibtex/file.h"

namespace zelbibtool {

namespace {

using nlohmann::ordered_json;

// Filled while the command line is parsed; these defaults stand for the options that are absent.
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
  // Reached only by a value outside the four enumerators.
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

// Fields become an array of objects, in the order the entry iterates over them. Each shows its
// parts as read next to the single value the entry makes of them.
ordered_json entryJson(const zelbib::FileEntry& e) {
  ordered_json fields = ordered_json::array();
  for (const auto& kv : e.fields()) {
    fields.push_back({{"key", kv.first},
                      {"name", kv.second.name()},
                      {"line", kv.second.line()},
                      {"parts", partsJson(kv.second.valueParts())},
                      {"value", e.field(kv.first).value()}});
  }
  return {{"type", e.type()},       {"key", e.key()},         {"line", e.line()},
          {"sortKey", e.sortKey()}, {"comment", e.comment()}, {"fields", fields}};
}

// The top object of the dump, written member by member and its lists item by item, so that
// only one item is ever held as JSON; the text is the same as the whole document's, indented
// by two.
class DumpWriter {
 public:
  // Keeps only a reference, so the stream must outlive the writer.
  explicit DumpWriter(std::ostream& out) : out_(out) {}

  template <class Range, class ToJson>
  void list(const char* name, const Range& items, ToJson toJson) {
    member(name);
    // The separator also records whether an item was written: it starts with '[' until the first
    // one is out. Two items a and b give "[", a, ",", b and "]" on indented lines; no item gives
    // "[]".
    const char* separator = "[\n    ";
    for (const auto& item : items) {
      // Level 2 at two spaces each matches the four spaces in the separator: the top object stands
      // at level 0, its members at 1 and list items at 2.
      out_ << separator << jsonText(toJson(item), 2, 2);
      separator = ",\n    ";
    }
    out_ << (*separator == '[' ? "[]" : "\n  ]");
  }
  void value(const char* name, const ordered_json& v) {
    member(name);
    out_ << jsonText(v, 2, 1);
  }
  // Must be the last call, made once. Without a member the opening brace was never written, so
  // both braces are written here.
  void end() { out_ << (first_ ? "{}\n" : "\n}\n"); }

 private:
  // Writes what precedes a member's value: the opening brace for the first member, a comma for
  // later ones. The caller must write exactly one value after it.
  void member(const char* name) {
    out_ << (first_ ? "{\n  " : ",\n  ") << jsonText(name) << ": ";
    first_ = false;
  }

  std::ostream& out_;
  // True until a member has been started.
  bool first_ = true;
};

ordered_json errorJson(const zelbib::parsing_error& e) {
  return {{"message", e.what()},
          {"inline", e.isInline()},
          {"file", e.fileName()},
          {"line", e.line()},
          {"column", e.column()}};
}

// The order of these calls is the order of the members in the output. "error" holds the first
// error or null, while "errors" lists them all, so a reader of the JSON can use either.
void writeDump(const zelbib::File& file, const std::vector<zelbib::parsing_error>& errors,
               std::ostream& out) {
  DumpWriter doc(out);
  doc.list("entries", file.entries(), entryJson);
  doc.list("strings", file.strings(), [&file](const auto& kv) {
    return ordered_json{{"name", kv.first},
                        {"parts", partsJson(kv.second)},
                        {"text", file.stringText(kv.first, true)}};
  });
  doc.list("preamble", file.preambleComponents(),
           [](const auto& component) { return partsJson(component); });
  doc.value("comment", file.comment());
  doc.value("error", errors.empty() ? ordered_json(nullptr) : errorJson(errors.front()));
  doc.list("errors", errors, errorJson);
  doc.end();
}

// Sends what the reader writes to standard output (its warnings) to standard error while it
// lives, so that standard output carries the JSON alone.
class WarningsToStderr {
 public:
  // rdbuf installs the new buffer and returns the old one, which the destructor puts back, also
  // when the reader throws.
  WarningsToStderr() : saved_(std::cout.rdbuf(std::cerr.rdbuf())) {}
  ~WarningsToStderr() { std::cout.rdbuf(saved_); }
  // A copy would restore the buffer a second time, possibly after another redirection had begun.
  WarningsToStderr(const WarningsToStderr&) = delete;
  WarningsToStderr& operator=(const WarningsToStderr&) = delete;

 private:
  std::streambuf* saved_;
};

// The library reads a missing file or a folder as an empty one; a user asking for a dump wants
// to know. Tested without opening: opening a FIFO would wait for a writer.
int whyUnreadable(const std::string& path) {
  // errno is returned directly, before another call can change it.
  if (::access(path.c_str(), R_OK) != 0) return errno;
  struct stat st;
  // A folder can pass the access test, so it needs a test of its own. If stat fails, the path
  // counts as readable and the reader deals with it.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  return 0;
}

void runDump(const DumpOptions& options) {
  // The lookup with at() finds its key, since the check on --quote admits just these three words
  // and the default is one of them.
  static const std::map<std::string, int> kQuote = {{"strict", zelbib::File::StrictQuote},
                                                    {"warn", zelbib::File::WarnQuote},
                                                    {"accept", zelbib::File::AcceptQuote}};

  // Tested before the output is opened, so an unreadable input leaves an existing output file as
  // it was.
  const int unreadable = whyUnreadable(options.input);
  if (unreadable != 0)
    throw toolsupport::StatusError(
        toolsupport::Failed, "cannot open " + options.input + ": " + std::strerror(unreadable));

  zelbib::File file;
  std::vector<zelbib::parsing_error> errors;
  {
    // The block ends before the dump is written; otherwise the JSON would go to standard error
    // too.
    WarningsToStderr redirect;
    if (options.recover) {
      errors =
          file.readFromFileRecovering(options.input, kQuote.at(options.quote), options.threads);
    } else {
      // Without --recover the first error ends the reading. It is kept as the only element of the
      // list, and the dump goes on with what the file object holds by then.
      try {
        file.readFromFile(options.input, kQuote.at(options.quote), options.threads);
      } catch (const zelbib::parsing_error& e) {
        errors.push_back(e);
      }
    }
  }
  if (options.output.empty()) {
    writeDump(file, errors, std::cout);
    // Buffered output may fail only when it is flushed, so the stream is tested after this.
    std::cout.flush();
    if (!std::cout)
      throw toolsupport::StatusError(toolsupport::WriteFailed,
                                     "standard output: cannot be written");
  } else {
    try {
      toolsupport::AtomicFile out(options.output);
      writeDump(file, errors, out.stream());
      // Comes after the whole dump has been written, so that an incomplete one is not committed.
      out.commit();
    } catch (const toolsupport::WriteError& e) {
      throw toolsupport::StatusError(toolsupport::WriteFailed, e.what());
    }
  }
  // Thrown last, when the output is complete. The empty message makes main set the status without
  // printing a line.
  if (!errors.empty()) throw toolsupport::StatusError(toolsupport::Reported, "");
}

}  // namespace

Command addDumpCommand(CLI::App& app) {
  // CLI11 stores into these options during the parse and the run reads them afterwards, both after
  // this function has returned. The copy of the pointer in the lambda keeps them alive.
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
      ->option_text("N")
      ->check(toolsupport::wholeNumber(0, UINT_MAX));
  dump->add_option("-o,--output", options->output, "Write the JSON to OUT instead of stdout")
      ->option_text("OUT");
  dump->add_option("FILE", options->input, "The .bib file to read")->required();
  return {dump, [options] { runDump(*options); }};
}

}  // namespace zelbibtool
