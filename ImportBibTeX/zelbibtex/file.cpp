// The bibliography file model and the entries stored in it.
#include "zelbibtex/file.h"

#include <antlr/RecognitionException.hpp>
#include <antlr/TokenStreamException.hpp>
#include <antlr/TokenStreamSelector.hpp>
#include <fstream>
#include <stdexcept>

#include "bibcommandlexer.hpp"
#include "bibfilelexer.hpp"
#include "bibfileparser.hpp"
#include "zelbibtex/blockinput.h"
#include "zelbibtex/fastparser.h"
#include "zelbibtex/parsedbibfile.h"

namespace zelbib {

FileEntry::FileEntry() : file_(nullptr) {}

FileEntry::FileEntry(const Entry& e, const File* f)
    : Entry(e, f ? &f->fieldNodes_ : nullptr), file_(f) {}

FileEntry::FileEntry(Entry&& e, const File* f)
    : Entry(std::move(e), f ? &f->fieldNodes_ : nullptr), file_(f) {}

FileEntry::~FileEntry() = default;

std::string FileEntry::valueOf(const std::string& name) const {
  return file_ ? file_->stringText(name, true) : std::string();
}

File::File() = default;

std::string File::preamble() const {
  std::string text;
  for (const ValueParts& component : preambleComponents_)
    for (const ValuePart& p : component) text += p.content();
  return text;
}

FileEntry* File::addEntry(const Entry& e) {
  entries_.emplace_back(e, this);
  return &entries_.back();
}

FileEntry* File::addEntry(Entry&& e) {
  entries_.emplace_back(std::move(e), this);
  return &entries_.back();
}

void File::clearEntries() { entries_.clear(); }

File& File::addToPreamble(const ValuePart& p, bool newline) {
  if (newline || preambleComponents_.empty()) preambleComponents_.emplace_back();
  preambleComponents_.back().push_back(p);
  return *this;
}

void File::clearPreamble() { preambleComponents_.clear(); }

File& File::addToString(const std::string& s, const ValuePart& p) {
  strings_[lowerCased(s)].push_back(p);
  return *this;
}

void File::clearStrings() { strings_.clear(); }

std::string File::stringText(const std::string& s, bool nothrow) const {
  Strings::const_iterator it = strings_.find(s);
  if (it == strings_.end()) {
    if (nothrow) return std::string();
    throw std::range_error(s);
  }
  std::string text;
  for (const ValuePart& p : it->second) text += p.content();
  return text;
}

void File::readFromFile(const std::string& fileName, int o) {
  try {
    antlr::TokenStreamSelector selector;
    ParsedBibFile context(this, &selector, static_cast<Compliance>(o & 3));
    // A file that cannot be opened reads as empty: the stream fails at its first read.
    std::ifstream in(fileName, std::ios::binary);
    BlockInputBuffer input(in);
    bibfilelexer fileLexer(input);
    fileLexer.setFilename(fileName);
    bibcommandlexer commandLexer(fileLexer.getInputState());
    selector.addInputStream(&fileLexer, "file");
    selector.addInputStream(&commandLexer, "cmnd");
    selector.select("file");
    TokenWindow tokens(selector);
    bibfileparser parser(tokens);
    parser.setFilename(fileName);
    fileLexer.setParsedBibFile(&context);
    commandLexer.setParsedBibFile(&context);
    parser.setParsedBibFile(&context);
    parser.parse();
  } catch (const antlr::RecognitionException& e) {
    throw parsing_error(fileName, e.getMessage(), static_cast<unsigned int>(e.getLine()),
                        static_cast<unsigned int>(e.getColumn()));
  } catch (const antlr::TokenStreamException& e) {
    throw parsing_error(e.toString());
  } catch (const parsing_error&) {
    throw;
  } catch (...) {
    throw parsing_error("Unknown exception in readFromFile");
  }
}

}  // namespace zelbib
