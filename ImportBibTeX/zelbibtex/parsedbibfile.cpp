// The reader's parse context and its warning channel.
#include "zelbibtex/parsedbibfile.h"

#include <iostream>

ParsedBibFile::ParsedBibFile(zelbib::File* file, antlr::TokenStreamSelector* s, Compliance quote)
    : file_(file), selector_(s), quoteCompliance_(quote) {}

ParsedBibFile::~ParsedBibFile() = default;

void ParsedBibFile::issueWarning(const std::string& v, const std::string& f, unsigned int l) {
  std::cout << "Warning--" << v << "-- in " << f << ", line " << l << std::endl;
}
