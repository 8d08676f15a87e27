// The reader's parse context and its warning channel.
#include "zelbibtex/parsedbibfile.h"

#include <iostream>

#include "zelbibtex/blockinput.h"
#include "zelbibtex/file.h"

ParsedBibFile::ParsedBibFile(zelbib::File* file, antlr::TokenStreamSelector* s, Compliance quote)
    : file_(file), selector_(s), quoteCompliance_(quote) {}

ParsedBibFile::~ParsedBibFile() = default;

void ParsedBibFile::commandStarts(uint64_t offset) {
  inCommand_ = true;
  commandStart_ = offset;
  // Baseline for entryStarted(): with 3 entries here, a size of 4 later means this command has
  // added one.
  entriesAtCommandStart_ = file_ != nullptr ? file_->entries().size() : 0;
  // The hold lasts until commandEnds(), so a command that fails midway still has its bytes kept
  // from the '@' on.
  if (keepIn_ != nullptr) keepIn_->hold(offset);
}

bool ParsedBibFile::entryStarted() const {
  return file_ != nullptr && file_->entries().size() > entriesAtCommandStart_;
}

void ParsedBibFile::commandEnds() {
  // commandStart_ and the entry baseline stay as they are, so both can still be asked about the
  // command read last.
  inCommand_ = false;
  if (keepIn_ != nullptr) keepIn_->release();
}

std::string ParsedBibFile::warningLine(const std::string& v, const std::string& f, unsigned int l) {
  return "Warning--" + v + "-- in " + f + ", line " + std::to_string(l);
}

void ParsedBibFile::issueWarning(const std::string& v, const std::string& f, unsigned int l) {
  const std::string line = warningLine(v, f, l);
  if (file_ != nullptr)
    file_->warn(line);
  else
    std::cout << line << std::endl;
}
