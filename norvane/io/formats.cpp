// The table of formats.
#include "norvane/io/formats.h"

#include "norvane/io/export.h"
#include "norvane/io/graphreaders.h"

namespace nrv {

// Holds the table of graph formats and answers questions about it, so a new format is one new row
// here. findFileFormat() and formatList() scan the rows in order, and serves() reads a null
// function pointer as "not supported".
const std::vector<FileFormat>& fileFormats() {
  static const std::vector<FileFormat> formats = {
      {"json", &writeJson, &readJson, true},  {"graphml", &writeGraphML, &readGraphML, true},
      {"gexf", &writeGexf, &readGexf, true},  {"dot", &writeDot, nullptr, true},
      {"svg", &writeSvg, nullptr, true},      {"png", &writePng, nullptr, true},
      {"html", &writeHtmlMap, nullptr, true}, {"net", &writePajek, nullptr, true},
  };
  return formats;
}

const FileFormat* findFileFormat(const std::string& extension) {
  // The comparison is case-sensitive, so callers pass lower case. The pointer returned refers to
  // the static table and stays valid.
  for (const FileFormat& f : fileFormats())
    if (extension == f.extension) return &f;
  return nullptr;
}

bool serves(const FileFormat& f, FormatUse use) {
  switch (use) {
    case FormatUse::Write:
      return f.write != nullptr;
    case FormatUse::Read:
      return f.read != nullptr;
    case FormatUse::Stream:
      return f.write != nullptr && f.streams;
  }
  return false;
}

// For Read with dots the result is ".json, .graphml, .gexf"; the separator is skipped while the
// list is empty.
std::string formatList(FormatUse use, bool dots) {
  std::string list;
  for (const FileFormat& f : fileFormats())
    if (serves(f, use))
      list += (list.empty() ? "" : ", ") + std::string(dots ? "." : "") + f.extension;
  return list;
}

}  // namespace nrv
