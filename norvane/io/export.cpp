// Choosing the writer by file extension.
#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "norvane/io/atomicfile.h"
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
         ext == "png" || ext == "html";
}

void exportGraph(const Graph& graph, const std::string& path) {
  const std::string ext = extension(path);
  if (!isExportPath(path)) throw io_error(path + ": unknown output format \"" + ext + "\"");
  // Written beside the target and renamed over it when complete, so that a failed or killed run
  // never leaves a truncated file in place of the previous one.
  std::unique_ptr<AtomicFile> file;
  try {
    file = std::make_unique<AtomicFile>(path);
  } catch (const std::runtime_error&) {
    throw io_error(path + ": cannot be opened for writing");
  }
  // Writers name no file in their errors: they only see a stream.
  try {
    std::ostream& out = file->stream();
    if (ext == "json")
      writeJson(graph, out);
    else if (ext == "graphml")
      writeGraphML(graph, out);
    else if (ext == "gexf")
      writeGexf(graph, out);
    else if (ext == "dot")
      writeDot(graph, out);
    else if (ext == "svg")
      writeSvg(graph, out);
    else if (ext == "png")
      writePng(graph, out);
    else
      writeHtmlMap(graph, out);
  } catch (const io_error& e) {
    throw io_error(path + ": " + e.what());
  }
  try {
    file->commit();
  } catch (const std::runtime_error&) {
    throw io_error(path + ": cannot be written");
  }
}

}  // namespace nrv
