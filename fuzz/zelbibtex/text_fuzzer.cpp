// Fuzz target: parses the input as field text, with a split word taken from its first bytes when
// ZB_FUZZ_SPLIT is set; checks it against the generated recognisers alone (and, without a split
// word, the direct reader against them), checks copies, and that the raw rendering reads back to
// itself.
#include <antlr/ANTLRException.hpp>
#include <antlr/CharInputBuffer.hpp>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "fuzzcheck.h"
#include "valuelexer.hpp"
#include "valueparser.hpp"
#include "zelbibtex/base.h"
#include "zelbibtex/directtext.h"
#include "zelbibtex/value.h"

namespace {

const zelbib::ContentOptions kOptions[] = {zelbib::Raw, zelbib::BracesStripped,
                                           zelbib::CommandStripped,
                                           static_cast<zelbib::ContentOptions>(3)};

// Which failure a read ended with.
enum class Failure { None, Parsing, InvalidArgument };

Failure readInto(zelbib::Text& t, const std::string& text, const std::string& split) {
  try {
    t.readFrom(text, split);
    return Failure::None;
  } catch (const zelbib::parsing_error&) {
    return Failure::Parsing;
  } catch (const std::invalid_argument&) {
    return Failure::InvalidArgument;
  } catch (const std::exception& e) {
    ZB_FUZZ_CHECK(false, std::string("foreign exception: ") + e.what());
  } catch (...) {
    ZB_FUZZ_CHECK(false, "foreign exception");
  }
  return Failure::None;
}

// An unambiguous picture of the tree: kinds, bytes and nesting.
std::string dump(const zelbib::Text& t);

std::string dump(const zelbib::Letter& l) {
  if (const zelbib::SingleLetter* s = l.asSingle()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "S%02x", static_cast<unsigned char>(s->character()));
    return hex;
  }
  if (const zelbib::TokenLetter* t = l.asToken())
    return "T" + std::to_string(t->token().size()) + ":" + t->token();
  return "G(" + dump(*l.asPseudo()->text()) + ")";
}

std::string dump(const zelbib::Text& t) {
  std::string s;
  for (const zelbib::Word* w : t.words()) {
    s += '[';
    for (const zelbib::Letter* l : w->letters()) s += dump(*l) + ' ';
    s += ']';
  }
  return s;
}

// The read as the recognisers alone make it; false when they fail.
bool readWithGrammar(zelbib::Text& t, const std::string& text, const std::string& split) {
  t.clear();
  if (text.empty()) return true;
  antlr::CharInputBuffer input(reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
                               text.size());
  valuelexer lexer(input);
  lexer.setFilename("zelbib::Text::readFrom");
  valueparser parser(lexer);
  parser.setFilename("zelbib::Text::readFrom");
  parser.setText(&t);
  try {
    if (!split.empty()) parser.setSplitWord(split);
    parser.parse();
  } catch (const antlr::ANTLRException&) {
    return false;
  } catch (const zelbib::parsing_error&) {
    return false;
  }
  return true;
}

// Whether `split` is a usable split word: one word of text.
bool validSplit(const std::string& split) {
  zelbib::Text t;
  return readInto(t, split, "") == Failure::None && t.nbWords() == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string split;
#ifdef ZB_FUZZ_SPLIT
  // First byte: length of the split word (0 to 7), which follows it.
  if (input.empty()) return 0;
  size_t n = static_cast<unsigned char>(input[0]) % 8;
  if (n + 1 > input.size()) return 0;
  split = input.substr(1, n);
  input.erase(0, n + 1);
#endif
  zelbib::Text text;
  Failure f = readInto(text, input, split);
  if (f == Failure::InvalidArgument) {
    ZB_FUZZ_CHECK(!split.empty() && !validSplit(split), "invalid_argument for a good split word");
    return 0;
  }
  if (!split.empty() && !input.empty()) ZB_FUZZ_CHECK(validSplit(split), "bad split word accepted");

  // The fast path of readFrom and the recognisers agree on every input.
  zelbib::Text grammar;
  bool grammarOk = readWithGrammar(grammar, input, split);
  ZB_FUZZ_CHECK(grammarOk == (f == Failure::None), "readFrom and the recognisers disagree");
  if (grammarOk) ZB_FUZZ_CHECK(dump(grammar) == dump(text), dump(grammar) + " vs " + dump(text));

  // Without a split word, the direct reader builds what the grammar builds where it vouches.
  if (split.empty()) {
    zelbib::Text direct;
    if (zelbib::detail::readTextDirectly(input, direct)) {
      ZB_FUZZ_CHECK(grammarOk, "direct reader vouches for a text the grammar rejects");
      ZB_FUZZ_CHECK(dump(direct) == dump(grammar), dump(grammar) + " vs direct " + dump(direct));
    }
  }

  // Copies are deep and render alike, also after a failure (what was read so far).
  zelbib::Text copy(text);
  zelbib::Text assigned;
  assigned = text;
  zelbib::Text& self = assigned;
  assigned = self;
  for (auto o : kOptions) {
    std::string c = text.content(o);
    ZB_FUZZ_CHECK(copy.content(o) == c, "copy renders differently");
    ZB_FUZZ_CHECK(assigned.content(o) == c, "assigned copy renders differently");
  }
  if (f != Failure::None) return 0;

  std::string raw = text.content(zelbib::Raw);
  zelbib::Text again;
  ZB_FUZZ_CHECK(readInto(again, raw, split) == Failure::None,
                "raw rendering does not read: " + raw);
  ZB_FUZZ_CHECK(again.content(zelbib::Raw) == raw, "raw rendering does not read back: " + raw);
  ZB_FUZZ_CHECK(again.nbWords() == text.nbWords(), "word count changed: " + raw);
  return 0;
}
