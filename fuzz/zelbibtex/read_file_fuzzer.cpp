// Fuzz target: reads the input as a whole .bib file in each quote compliance, compares what the
// three reads made, and compares each with the recognisers run on the runtime's own character
// buffer and with the read that goes on after errors; a read keeping only some fields with the
// whole one.
#include <algorithm>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "fuzzcheck.h"
#include "runtimereader.h"
#include "zelbibtex/base.h"
#include "zelbibtex/file.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

template <class Parts>
void dumpParts(std::ostringstream& out, const Parts& parts) {
  for (const auto& p : parts)
    out << static_cast<int>(p.type()) << ':' << p.content().size() << ':' << p.content() << ';';
}

// A byte-exact picture of the file's entries, checking the model's invariants on the way; only
// the fields named in `shown` when it is given.
std::string dumpEntries(const zelbib::File& f, const std::vector<std::string>* shown = nullptr) {
  std::ostringstream out;
  for (const auto& e : f.entries()) {
    ZB_FUZZ_CHECK(!e.key().empty(), "entry without key");
    out << "E " << e.type() << '|' << e.key() << '|' << e.line() << '|' << e.sortKey() << '|'
        << e.comment().size() << ':' << e.comment() << '\n';
    for (const auto& kv : e.fields()) {
      ZB_FUZZ_CHECK(kv.first == lower(kv.second.name()), kv.first);
      if (shown != nullptr && std::find(shown->begin(), shown->end(), kv.first) == shown->end())
        continue;
      out << " F " << kv.first << '|' << kv.second.line() << '|';
      dumpParts(out, kv.second.valueParts());
      out << '\n';
    }
  }
  return out.str();
}

// A byte-exact picture of the file.
std::string dump(const zelbib::File& f) {
  std::ostringstream out;
  out << dumpEntries(f);
  for (const auto& s : f.strings()) {
    out << "S " << s.first << '|';
    dumpParts(out, s.second);
    out << '\n';
  }
  for (const auto& c : f.preambleComponents()) {
    out << "P ";
    dumpParts(out, c);
    out << '\n';
  }
  out << "C " << f.comment();
  return out.str();
}

struct Outcome {
  bool ok = false;
  std::string picture;
  std::string entries;
  std::string error;
  std::string what;  // the error's message alone
};

std::string describe(const zelbib::parsing_error& e) {
  return std::string(e.what()) + "|" + e.fileName() + ":" + std::to_string(e.line()) + ":" +
         std::to_string(e.column()) + (e.isInline() ? "|inline" : "");
}

Outcome read(const std::string& path, int option) {
  Outcome o;
  zelbib::File f;
  try {
    f.readFromFile(path, option);
    o.ok = true;
  } catch (const zelbib::parsing_error& e) {
    ZB_FUZZ_CHECK(e.what()[0] != '\0', "parsing_error without message");
    o.error = describe(e);
    o.what = e.what();
  } catch (const std::exception& e) {
    ZB_FUZZ_CHECK(false, std::string("foreign exception: ") + e.what());
  } catch (...) {
    ZB_FUZZ_CHECK(false, "foreign exception");
  }
  o.picture = dump(f);
  o.entries = dumpEntries(f);
  return o;
}

Outcome referenceRead(const std::string& text, const std::string& name, int option) {
  Outcome o;
  zelbib::File f;
  try {
    zelbibtest::readWithRuntimeBuffer(f, text, name, option);
    o.ok = true;
  } catch (const zelbib::parsing_error& e) {
    o.error = describe(e);
  }
  o.picture = dump(f);
  return o;
}

// The read that goes on after errors agrees with the plain one up to the plain one's error.
void checkRecovering(const std::string& path, int option, const Outcome& plain) {
  zelbib::File f;
  std::vector<zelbib::parsing_error> errors;
  try {
    errors = f.readFromFileRecovering(path, option);
  } catch (...) {
    ZB_FUZZ_CHECK(false, "the recovering read threw");
  }
  if (plain.ok) {
    ZB_FUZZ_CHECK(errors.empty(), "errors where the plain read had none");
    ZB_FUZZ_CHECK(dump(f) == plain.picture, "recovering read differs on a good file");
    return;
  }
  ZB_FUZZ_CHECK(!errors.empty(), "no error where the plain read has one");
  // Inside an entry the recovering read adds what the entry kept and lost.
  const std::string what = errors.front().what();
  std::string first = describe(errors.front());
  if (what.size() > plain.what.size() && what.compare(0, plain.what.size(), plain.what) == 0 &&
      what.compare(plain.what.size(), 8, "; entry ") == 0)
    first.erase(plain.what.size(), what.size() - plain.what.size());
  ZB_FUZZ_CHECK(first == plain.error, "first error differs from the plain read's");
  ZB_FUZZ_CHECK(dumpEntries(f).compare(0, plain.entries.size(), plain.entries) == 0,
                "entries read before the error differ");
}

// A read that stores only some fields is the whole read without the others: the same errors
// (what an entry kept names the dropped fields too), warnings and undefined macros.
void checkFieldsKept(const std::string& path) {
  static const std::vector<std::string> kept = {"a", "t", "title"};
  auto picture = [&](bool filtered) {
    zelbib::File f;
    std::string out;
    f.setWarningSink([&out](const std::string& line) { out += "W " + line + "\n"; });
    if (filtered) f.keepOnlyFields({"A", "t", "Title"});
    try {
      for (const zelbib::parsing_error& e : f.readFromFileRecovering(path, 0))
        out += "X " + describe(e) + "\n";
    } catch (...) {
      ZB_FUZZ_CHECK(false, "the recovering read threw");
    }
    if (filtered)
      for (const auto& e : f.entries())
        for (const auto& kv : e.fields())
          ZB_FUZZ_CHECK(std::find(kept.begin(), kept.end(), kv.first) != kept.end(),
                        "a field not kept: " + kv.first);
    out += dumpEntries(f, &kept);
    for (const zelbib::File::UndefinedMacro& m : f.undefinedMacros())
      out += "U " + m.name + "|" + std::to_string(m.line) + "|" + std::to_string(m.uses) + "\n";
    return out;
  };
  ZB_FUZZ_CHECK(picture(true) == picture(false), "the fields kept read differs from the whole");
}

zbfuzz::ScratchFile* scratch = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zbfuzz::silenceStdout();
  static zbfuzz::ScratchFile file;
  scratch = &file;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = scratch->write(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  Outcome strict = read(path, zelbib::File::StrictQuote);
  Outcome warn = read(path, zelbib::File::WarnQuote);
  Outcome accept = read(path, zelbib::File::AcceptQuote);
  const Outcome* reads[] = {&strict, &warn, &accept};
  for (int option = 0; option < 3; ++option) {
    Outcome reference = referenceRead(text, path, option);
    ZB_FUZZ_CHECK(
        reference.ok == reads[option]->ok && reference.error == reads[option]->error,
        "differs from the runtime buffer: " + reads[option]->error + " vs " + reference.error);
    ZB_FUZZ_CHECK(reference.picture == reads[option]->picture,
                  "model differs from the runtime buffer's");
  }
  for (int option = 0; option < 3; ++option) checkRecovering(path, option, *reads[option]);
  checkFieldsKept(path);
  // Compliance only decides about escaped quotes, which strict refuses and the others take alike.
  if (strict.ok) {
    ZB_FUZZ_CHECK(warn.ok && warn.picture == strict.picture, "warn differs from strict");
  }
  ZB_FUZZ_CHECK(warn.ok == accept.ok && warn.picture == accept.picture, "accept differs from warn");
  return 0;
}
