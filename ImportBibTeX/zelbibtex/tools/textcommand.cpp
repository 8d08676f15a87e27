// The text subcommand: the words and letters of a field text and its four renderings.
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "commands.h"
#include "jsonbytes.h"
#include "zelbibtex/base.h"
#include "zelbibtex/readabletext.h"
#include "zelbibtex/value.h"

namespace zelbibtool {

namespace {

using nlohmann::ordered_json;

struct TextOptions {
  std::string split;
  bool translate = false;
  bool unicode = false;
  std::string text;
};

// Declared ahead because the two functions call each other: a group letter holds a text, whose
// words hold letters.
ordered_json wordsJson(const zelbib::Text& text);

// A letter that is neither single nor token is taken to be a group without a further test, so a
// new kind of letter needs its own case before the last line.
ordered_json letterJson(const zelbib::Letter& l) {
  if (const zelbib::SingleLetter* s = l.asSingle())
    return {{"single", std::string(1, s->character())}};
  if (const zelbib::TokenLetter* t = l.asToken()) return {{"token", t->token()}};
  return {{"group", wordsJson(*l.asPseudo()->text())}};
}

// A text becomes an array of words and a word an array of letters, so a text without words gives
// [].
ordered_json wordsJson(const zelbib::Text& text) {
  ordered_json words = ordered_json::array();
  for (const zelbib::Word* w : text.words()) {
    ordered_json letters = ordered_json::array();
    for (const zelbib::Letter* l : w->letters()) letters.push_back(letterJson(*l));
    words.push_back(letters);
  }
  return words;
}

void runText(const TextOptions& options) {
  zelbib::Text text;
  ordered_json error = nullptr;
  try {
    // Unreadable text throws parsing_error and an unusable split word std::invalid_argument. The
    // split word is refused before parsing starts, so "words" is then empty. With an empty TEXT it
    // is not looked at.
    text.readFrom(options.text, options.split);
    // --unicode wins when both flags are given.
    if (options.unicode)
      text.translate(zelbib::unicodeaccents());
    else if (options.translate)
      text.translate(zelbib::isoaccents());
  } catch (const zelbib::parsing_error& e) {
    error = {{"kind", "parsing_error"}, {"message", e.what()}};
  } catch (const std::invalid_argument& e) {
    error = {{"kind", "invalid_argument"}, {"message", e.what()}};
  }
  ordered_json doc;
  // The text is rendered after an error as well, as far as it was read.
  doc["words"] = wordsJson(text);
  doc["raw"] = text.content(zelbib::Raw);
  doc["braces"] = text.content(zelbib::BracesStripped);
  doc["commands"] = text.content(zelbib::CommandStripped);
  // The options are tested as bits, so one value can carry two of them; C++ needs the cast to make
  // an enum of an integer.
  doc["both"] = text.content(static_cast<zelbib::ContentOptions>(3));
  if (options.unicode) doc["readable"] = zelbib::readableContent(text);
  doc["error"] = error;
  std::cout << jsonText(doc, 2) << "\n" << std::flush;
  // Comes after the flush, so the JSON is out before the status is set.
  if (!error.is_null()) throw toolsupport::StatusError(toolsupport::Reported, "");
}

}  // namespace

Command addTextCommand(CLI::App& app) {
  // Shared with the lambda, which outlives this call.
  auto options = std::make_shared<TextOptions>();
  CLI::App* text =
      app.add_subcommand("text", "Write the words and letters of a field text as JSON");
  text->add_option("--split", options->split, "Cut every word at each occurrence of WORD")
      ->option_text("WORD");
  text->add_flag("--translate", options->translate,
                 "Replace accent commands by ISO 8859-1 letters after reading");
  text->add_flag("--unicode", options->unicode,
                 "Replace accent commands by UTF-8 letters after reading, and add the text as "
                 "people read it (special letters too, no braces) as \"readable\"");
  text->add_option("TEXT", options->text, "The field text")->required();
  return {text, [options] { runText(*options); }};
}

}  // namespace zelbibtool
