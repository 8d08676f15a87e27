// Choosing the writer by file extension, and the errors of the readers and writers.
#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "norvane/io/atomicfile.h"
#include "norvane/io/export.h"
#include "norvane/io/formats.h"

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
  static const std::vector<std::string> formats = [] {
    std::vector<std::string> written;
    for (const FileFormat& f : fileFormats())
      if (serves(f, FormatUse::Write)) written.emplace_back(f.extension);
    return written;
  }();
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
  const FileFormat* f = findFileFormat(pathFormat(path));
  return f != nullptr && serves(*f, FormatUse::Write);
}

bool isStreamFormat(const std::string& format) {
  const FileFormat* f = findFileFormat(format);
  return f != nullptr && serves(*f, FormatUse::Stream);
}

void writeGraph(const Graph& graph, const std::string& format, std::ostream& out) {
  const FileFormat* f = findFileFormat(format);
  if (f == nullptr || !serves(*f, FormatUse::Stream))
    throw io_error("\"" + format + "\" cannot be written to a stream");
  f->write(graph, out);
}

namespace {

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

std::string vosviewerNetworkPath(const std::string& mapPath) {
  size_t dot = mapPath.rfind('.');
  size_t slash = mapPath.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (dot == std::string::npos || dot <= nameStart) return mapPath + "_network";
  return mapPath.substr(0, dot) + "_network" + mapPath.substr(dot);
}

void exportVosviewer(const Graph& graph, const std::string& mapPath) {
  // Both files are complete before either is renamed into place.
  const std::string networkPath = vosviewerNetworkPath(mapPath);
  std::unique_ptr<AtomicFile> map = openFor(mapPath), network = openFor(networkPath);
  writeVosviewer(graph, map->stream(), network->stream());
  commit(*network, networkPath);
  commit(*map, mapPath);
}

void exportGraph(const Graph& graph, const std::string& path) {
  const std::string ext = pathFormat(path);
  if (!isExportPath(path)) throw io_error(path + ": unknown output format \"" + ext + "\"");
  // Written beside the target and renamed over it when complete, so that a failed or killed run
  // never leaves a truncated file in place of the previous one.
  std::unique_ptr<AtomicFile> file;
  try {
    file = std::make_unique<AtomicFile>(path);
  } catch (const std::runtime_error&) {
    throw io_error(path + ": cannot be opened for writing");
  }
  // Writers see only a stream, so their errors name no file.
  try {
    writeGraph(graph, ext, file->stream());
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
