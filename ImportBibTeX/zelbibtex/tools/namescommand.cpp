// The names subcommand: how an author list splits into names and their parts.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "jsonbytes.h"
#include "zelbibtex/author.h"
#include "zelbibtex/base.h"

namespace zelbibtool {

namespace {

using nlohmann::ordered_json;

// Starts from an explicit array so that a part without words is written as [] and not as null.
ordered_json wordsJson(const std::vector<std::string>& words) {
  ordered_json list = ordered_json::array();
  for (const std::string& w : words) list.push_back(w);
  return list;
}

void runNames(const std::string& text) {
  zelbib::AuthorList list;
  // Stays null unless reading fails, and so also decides the exit status below.
  ordered_json error = nullptr;
  try {
    list.readFrom(text.c_str());
  } catch (const zelbib::parsing_error& e) {
    error = {{"message", e.what()}};
  }
  // Built after a failure too, from whatever the list holds then.
  ordered_json authors = ordered_json::array();
  for (const zelbib::Author& a : list)
    authors.push_back({{"first", wordsJson(a.first())},
                       {"von", wordsJson(a.von())},
                       {"last", wordsJson(a.last())},
                       {"jr", wordsJson(a.jr())}});
  ordered_json doc;
  doc["authors"] = authors;
  doc["error"] = error;
  std::cout << jsonText(doc, 2) << "\n" << std::flush;
  // Thrown only after the JSON has been flushed; the empty message tells main to print nothing
  // more.
  if (!error.is_null()) throw toolsupport::StatusError(toolsupport::Reported, "");
}

}  // namespace

Command addNamesCommand(CLI::App& app) {
  // Shared with the lambda, because the parse fills the string and the run reads it after this
  // function has returned.
  auto text = std::make_shared<std::string>();
  CLI::App* names =
      app.add_subcommand("names", "Write the names of an author list and their parts as JSON");
  names->add_option("TEXT", *text, "The author list, as in an author or editor field")->required();
  return {names, [text] { runNames(*text); }};
}

}  // namespace zelbibtool
