// Choosing the writer by file extension, and the errors of the readers and writers.
#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "norvane/io/export.h"
#include "toolsupport/atomicfile.h"

namespace nrv {

io_error errorAt(const std::string& file, const std::string& text, std::size_t offset,
                 const std::string& message) {
  std::size_t line = 1, column = 1;
  for (std::size_t k = 0; k < offset && k < text.size(); ++k) {
    if (text[k] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return io_error(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                  message);
}

const std::vector<std::string>& exportFormats() {
  static const std::vector<std::string> formats = {"json", "graphml", "gexf", "dot",
                                                   "svg",  "png",     "html", "net"};
  return formats;
}

std::string pathFormat(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool isExportPath(const std::string& path) {
  const std::vector<std::string>& formats = exportFormats();
  return std::find(formats.begin(), formats.end(), pathFormat(path)) != formats.end();
}

bool isStreamFormat(const std::string& format) {
  const std::vector<std::string>& formats = exportFormats();
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

void writeGraph(const Graph& graph, const std::string& format, std::ostream& out,
                const DrawingView& view) {
  if (format == "json")
    writeJson(graph, out, view);
  else if (format == "graphml")
    writeGraphML(graph, out, view);
  else if (format == "gexf")
    writeGexf(graph, out, view);
  else if (format == "dot")
    writeDot(graph, out, view);
  else if (format == "svg")
    writeSvg(graph, out, view);
  else if (format == "png")
    writePng(graph, out, view);
  else if (format == "html")
    writeHtmlMap(graph, out, view);
  else if (format == "net")
    writePajek(graph, out, view);
  else
    throw io_error("\"" + format + "\" cannot be written to a stream");
}

namespace {

using toolsupport::AtomicFile;
using toolsupport::WriteError;

// The system's reason stays in the message: "g.json: cannot be opened for writing: Permission
// denied".
std::string because(const WriteError& e) { return e.reason().empty() ? "" : ": " + e.reason(); }

std::unique_ptr<AtomicFile> openFor(const std::string& path) {
  try {
    return std::make_unique<AtomicFile>(path);
  } catch (const WriteError& e) {
    throw io_error(path + ": cannot be opened for writing" + because(e));
  }
}

}  // namespace

std::string vosviewerNetworkPath(const std::string& mapPath) {
  size_t dot = mapPath.rfind('.');
  size_t slash = mapPath.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (dot == std::string::npos || dot <= nameStart) return mapPath + "_network";
  return mapPath.substr(0, dot) + "_network" + mapPath.substr(dot);
}

void exportVosviewer(const Graph& graph, const std::string& mapPath, const DrawingView& view) {
  // Both files are complete before either is renamed into place, and both are replaced or
  // neither.
  const std::string networkPath = vosviewerNetworkPath(mapPath);
  std::unique_ptr<AtomicFile> map = openFor(mapPath), network = openFor(networkPath);
  writeVosviewer(graph, map->stream(), network->stream(), view);
  try {
    AtomicFile::commitBoth(*network, *map);
  } catch (const WriteError& e) {
    throw io_error(e.path() + ": cannot be written" + because(e));
  }
}

void exportGraph(const Graph& graph, const std::string& path, const DrawingView& view) {
  const std::string ext = pathFormat(path);
  if (!isExportPath(path)) throw io_error(path + ": unknown output format \"" + ext + "\"");
  // Written beside the target and renamed over it when complete, so that a failed or killed run
  // never leaves a truncated file in place of the previous one.
  std::unique_ptr<AtomicFile> file = openFor(path);
  // Writers see only a stream, so their errors name no file.
  try {
    writeGraph(graph, ext, file->stream(), view);
  } catch (const io_error& e) {
    throw io_error(path + ": " + e.what());
  }
  try {
    file->commit();
  } catch (const WriteError& e) {
    throw io_error(path + ": cannot be written" + because(e));
  }
}

void removeExportTemporariesOnSignals() { AtomicFile::removeTemporariesOnSignals(); }

}  // namespace nrv
