// Choosing the writer by file extension.
#include <algorithm>
#include <cctype>
#include <fstream>

#include "norvane/io/export.h"

namespace nrv {
namespace {

std::string extension(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

bool isExportPath(const std::string& path) {
  const std::string ext = extension(path);
  return ext == "json" || ext == "graphml" || ext == "gexf" || ext == "dot" || ext == "svg" ||
         ext == "png";
}

void exportGraph(const Graph& graph, const std::string& path) {
  const std::string ext = extension(path);
  if (!isExportPath(path)) throw io_error(path + ": unknown output format \"" + ext + "\"");
  if (ext == "png") {
    writePng(graph, path);
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw io_error(path + ": cannot be opened for writing");
  if (ext == "json")
    writeJson(graph, out);
  else if (ext == "graphml")
    writeGraphML(graph, out);
  else if (ext == "gexf")
    writeGexf(graph, out);
  else if (ext == "dot")
    writeDot(graph, out);
  else
    writeSvg(graph, out);
  out.close();
  if (!out) throw io_error(path + ": cannot be written");
}

}  // namespace nrv
