// The reference reader: readFromFile's wiring on the runtime's own character buffer, without
// any of the reader's fast paths, for tests and fuzzers to compare the real reader with.
#ifndef ZELBIBTEX_TESTS_RUNTIMEREADER_H
#define ZELBIBTEX_TESTS_RUNTIMEREADER_H

#include <antlr/RecognitionException.hpp>
#include <antlr/TokenStreamException.hpp>
#include <antlr/TokenStreamSelector.hpp>
#include <sstream>
#include <string>

#include "bibcommandlexer.hpp"
#include "bibfilelexer.hpp"
#include "bibfileparser.hpp"
#include "zelbibtex/base.h"
#include "zelbibtex/file.h"
#include "zelbibtex/parsedbibfile.h"

namespace zelbibtest {

// Reads `text` into `f` as a file named `name`; failures leave as zelbib::parsing_error, made
// from the runtime's exceptions the way readFromFile makes them.
inline void readWithRuntimeBuffer(zelbib::File& f, const std::string& text, const std::string& name,
                                  int option) {
  try {
    std::istringstream in(text);
    antlr::TokenStreamSelector selector;
    ParsedBibFile context(&f, &selector, static_cast<Compliance>(option & 3));
    bibfilelexer fileLexer(in);
    fileLexer.setFilename(name);
    bibcommandlexer commandLexer(fileLexer.getInputState());
    selector.addInputStream(&fileLexer, "file");
    selector.addInputStream(&commandLexer, "cmnd");
    selector.select("file");
    bibfileparser parser(selector);
    parser.setFilename(name);
    fileLexer.setParsedBibFile(&context);
    commandLexer.setParsedBibFile(&context);
    parser.setParsedBibFile(&context);
    parser.parse();
  } catch (const antlr::RecognitionException& e) {
    throw zelbib::parsing_error(name, e.getMessage(), static_cast<unsigned>(e.getLine()),
                                static_cast<unsigned>(e.getColumn()));
  } catch (const antlr::TokenStreamException& e) {
    throw zelbib::parsing_error(e.toString());
  }
}

}  // namespace zelbibtest

#endif
