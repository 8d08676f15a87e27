// Choosing the reader by file extension.
#include <fstream>

#include "norvane/io/export.h"
#include "norvane/io/formats.h"
#include "norvane/io/graphreaders.h"
#include "norvane/io/jsontext.h"

namespace nrv {

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const std::vector<std::string>& readFormats() {
  static const std::vector<std::string> formats = [] {
    std::vector<std::string> read;
    for (const FileFormat& f : fileFormats())
      if (serves(f, FormatUse::Read)) read.emplace_back(f.extension);
    return read;
  }();
  return formats;
}

bool isReadPath(const std::string& path) {
  const FileFormat* f = findFileFormat(pathFormat(path));
  return f != nullptr && serves(*f, FormatUse::Read);
}

void readGraphFile(const std::string& path, Graph& graph) {
  const std::string format = pathFormat(path);
  const FileFormat* f = findFileFormat(format);
  // The format is checked before the file is opened, so an unsupported extension is reported even
  // when the file does not exist.
  if (f == nullptr || !serves(*f, FormatUse::Read))
    throw io_error(io::shownBytes(path), 0, 0,
                   "cannot read the format \"" + io::shownBytes(format) + "\"");
  // Binary mode keeps the platform from translating line ends before the reader sees the bytes.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw io_error(io::shownBytes(path), 0, 0, "cannot be opened for reading");
  f->read(in, graph, path);
}

}  // namespace nrv
