// Choosing the reader by file extension.
#include <algorithm>
#include <fstream>

#include "norvane/io/export.h"
#include "norvane/io/graphreaders.h"
#include "norvane/io/jsontext.h"

namespace nrv {

const std::vector<std::string>& readFormats() {
  static const std::vector<std::string> formats = {"json", "graphml", "gexf"};
  return formats;
}

bool isReadPath(const std::string& path) {
  const std::vector<std::string>& formats = readFormats();
  return std::find(formats.begin(), formats.end(), pathFormat(path)) != formats.end();
}

void readGraphFile(const std::string& path, Graph& graph) {
  const std::string format = pathFormat(path);
  if (!isReadPath(path))
    throw io_error(io::shownBytes(path + ": cannot read the format \"" + format + "\""));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw io_error(io::shownBytes(path) + ": cannot be opened for reading");
  if (format == "json")
    readJson(in, graph, path);
  else if (format == "graphml")
    readGraphML(in, graph, path);
  else
    readGexf(in, graph, path);
}

}  // namespace nrv
