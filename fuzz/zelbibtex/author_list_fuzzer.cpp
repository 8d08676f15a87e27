// Fuzz target: splits the input as an author list, checks the names against the words of the
// text it was read from, and the list's direct word reader against the text model.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "fuzzcheck.h"
#include "zelbibtex/author.h"
#include "zelbibtex/authorwords.h"
#include "zelbibtex/base.h"
#include "zelbibtex/readabletext.h"
#include "zelbibtex/value.h"

namespace {

// Reads `names`, returning whether it succeeded; only parsing_error may leave the library.
bool readList(zelbib::AuthorList& list, const char* names, std::string& message) {
  try {
    list.readFrom(names);
    return true;
  } catch (const zelbib::parsing_error& e) {
    message = e.what();
  } catch (const std::exception& e) {
    ZB_FUZZ_CHECK(false, std::string("foreign exception: ") + e.what());
  } catch (...) {
    ZB_FUZZ_CHECK(false, "foreign exception");
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The list is read from a C string, so it ends at the first byte 0.
  std::string input(reinterpret_cast<const char*>(data), size);
  input.resize(std::strlen(input.c_str()));

  zelbib::AuthorList list;
  list.resize(3);  // a second read replaces what the list held
  std::string message;
  bool ok = readList(list, input.c_str(), message);

  zelbib::Text words;
  bool textOk = true;
  try {
    words.readFrom(input, ",");
  } catch (const zelbib::parsing_error&) {
    textOk = false;
  }
  if (!textOk) {
    ZB_FUZZ_CHECK(!ok && list.empty(), "list kept names after a text failure");
    std::vector<zelbib::detail::NameWord> direct;
    ZB_FUZZ_CHECK(!zelbib::detail::readNameWords(input.data(), input.data() + input.size(), direct),
                  "direct reader vouches for a text the grammar rejects");
    return 0;
  }
  if (!ok) ZB_FUZZ_CHECK(message == "more than 2 comas in name", message);

  // Where the direct reader vouches for its words, they are the text model's, case included.
  std::vector<zelbib::detail::NameWord> direct, model;
  if (zelbib::detail::readNameWords(input.data(), input.data() + input.size(), direct)) {
    zelbib::detail::nameWordsOf(words, model);
    ZB_FUZZ_CHECK(direct.size() == model.size(), "direct reader: word count");
    for (size_t i = 0; i < direct.size(); ++i) {
      ZB_FUZZ_CHECK(direct[i].raw == model[i].raw, "direct reader: " + direct[i].raw);
      ZB_FUZZ_CHECK(direct[i].wordCase == model[i].wordCase, "direct reader case: " + model[i].raw);
    }
  }

  // Every part word is a word of the text, never a comma, and reads as people read it without
  // braces; no more authors than words.
  size_t total = 0;
  for (const auto& a : list) {
    for (const auto* part : {&a.first(), &a.von(), &a.jr(), &a.last()}) {
      for (const auto& w : *part) {
        ZB_FUZZ_CHECK(w != ",", "comma kept in a name");
        std::string readable;
        try {
          readable = zelbib::readableText(w);
        } catch (const zelbib::parsing_error&) {
          ZB_FUZZ_CHECK(false, "a name word does not read again: " + w);
        }
        ZB_FUZZ_CHECK(readable.find_first_of("{}") == std::string::npos, "brace read: " + w);
        ++total;
      }
    }
  }
  // A tie outside braces separates name words (and so the "and"s between names) inside one text
  // word.
  const size_t ties = static_cast<size_t>(std::count(input.begin(), input.end(), '~'));
  ZB_FUZZ_CHECK(total <= words.nbWords() + ties, "more name words than text words");
  ZB_FUZZ_CHECK(list.size() <= words.nbWords() + ties, "more authors than words");

  // Reading is deterministic.
  zelbib::AuthorList again;
  std::string message2;
  ZB_FUZZ_CHECK(readList(again, input.c_str(), message2) == ok, "second read differs");
  ZB_FUZZ_CHECK(again.size() == list.size(), "second read differs in size");
  for (size_t i = 0; i < list.size(); ++i) {
    ZB_FUZZ_CHECK(again[i].first() == list[i].first() && again[i].von() == list[i].von() &&
                      again[i].jr() == list[i].jr() && again[i].last() == list[i].last(),
                  "second read differs");
  }
  return 0;
}
