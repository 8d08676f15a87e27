// Choosing the writer by file extension.
#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "norvane/io/atomicfile.h"
#include "norvane/io/export.h"

namespace nrv {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string extension(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return lower(path.substr(dot + 1));
}

std::string formatOf(const std::string& path, const std::string& format) {
  if (format.empty()) return extension(path);
  std::string f = lower(format);
  return f == "pajek" ? "net" : f;
}

std::unique_ptr<AtomicFile> openFor(const std::string& path) {
  try {
    return std::make_unique<AtomicFile>(path);
  } catch (const std::runtime_error&) {
    throw io_error(path + ": cannot be opened for writing");
  }
}

void commit(AtomicFile& file, const std::string& path) {
  try {
    file.commit();
  } catch (const std::runtime_error&) {
    throw io_error(path + ": cannot be written");
  }
}

}  // namespace

bool isExportPath(const std::string& path, const std::string& format) {
  const std::string ext = formatOf(path, format);
  return ext == "json" || ext == "graphml" || ext == "gexf" || ext == "dot" || ext == "svg" ||
         ext == "png" || ext == "net" || (ext == "vosviewer" && !format.empty());
}

std::string vosviewerNetworkPath(const std::string& mapPath) {
  size_t dot = mapPath.rfind('.');
  size_t slash = mapPath.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return mapPath + "_network";
  return mapPath.substr(0, dot) + "_network" + mapPath.substr(dot);
}

void exportGraph(const Graph& graph, const std::string& path, const std::string& format) {
  const std::string ext = formatOf(path, format);
  if (!isExportPath(path, format)) throw io_error(path + ": unknown output format \"" + ext + "\"");
  if (ext == "vosviewer") {
    // Both files are complete before either is renamed into place.
    const std::string networkPath = vosviewerNetworkPath(path);
    std::unique_ptr<AtomicFile> map = openFor(path), network = openFor(networkPath);
    writeVosviewer(graph, map->stream(), network->stream());
    commit(*network, networkPath);
    commit(*map, path);
    return;
  }
  // Written beside the target and renamed over it when complete, so that a failed or killed run
  // never leaves a truncated file in place of the previous one.
  std::unique_ptr<AtomicFile> file = openFor(path);
  if (ext == "png") {
    try {
      writePng(graph, file->temporaryPath());
    } catch (const io_error& e) {
      // Its message names the temporary file.
      const std::string what = e.what(), tmp = file->temporaryPath();
      throw io_error(what.rfind(tmp, 0) == 0 ? path + what.substr(tmp.size()) : what);
    }
  } else {
    std::ostream& out = file->stream();
    if (ext == "json")
      writeJson(graph, out);
    else if (ext == "graphml")
      writeGraphML(graph, out);
    else if (ext == "gexf")
      writeGexf(graph, out);
    else if (ext == "dot")
      writeDot(graph, out);
    else if (ext == "net")
      writePajek(graph, out);
    else
      writeSvg(graph, out);
  }
  commit(*file, path);
}

}  // namespace nrv
