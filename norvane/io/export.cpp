// Choosing the writer by file extension, and the errors of the readers and writers.
#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "norvane/io/export.h"
#include "norvane/io/formats.h"
#include "toolsupport/atomicfile.h"

namespace nrv {

namespace {

// Picks a writer by file extension, runs it on a temporary file and puts the result in place only
// after the writer has finished. exportGraph() goes through pathFormat(), openFor(), writeGraph()
// and commit(), while exportVosviewer() does the same for a pair of files. The format table
// decides what can be written. WriteErrors from opening and committing, and writers' errors that
// name no file, are rethrown as io_error with the path, so callers have one type to catch.
std::string joined(const std::string& file, std::size_t line, std::size_t column,
                   const std::string& reason) {
  if (file.empty()) return reason;
  if (line == 0) return file + ": " + reason;
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + reason;
}

using toolsupport::AtomicFile;
using toolsupport::WriteError;

// What went wrong, after what was being done: "cannot be written: No space left on device".
std::string failed(const char* what, const WriteError& e) {
  return e.reason().empty() ? what : std::string(what) + ": " + e.reason();
}

}  // namespace

io_error::io_error(const std::string& reason) : io_error("", 0, 0, reason) {}

// The joined line goes to what(), and the parts are kept beside it so that exportGraph() can build
// the error again with a path without parsing text.
io_error::io_error(const std::string& file, std::size_t line, std::size_t column,
                   const std::string& reason)
    : std::runtime_error(joined(file, line, column, reason)),
      file_(file),
      reason_(reason),
      line_(line),
      column_(column) {}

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
  return io_error(file, line, column, message);
}

const std::vector<std::string>& exportFormats() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid.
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
  // A dot before the last slash belongs to a folder: "out.d/graph" has no extension. "graph." also
  // gives "", from the empty rest after the dot.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool isExportPath(const std::string& path) {
  // The table is matched exactly, so this relies on pathFormat() having lowered the case. An empty
  // extension matches no row.
  const FileFormat* f = findFileFormat(pathFormat(path));
  return f != nullptr && serves(*f, FormatUse::Write);
}

bool isStreamFormat(const std::string& format) {
  const FileFormat* f = findFileFormat(format);
  return f != nullptr && serves(*f, FormatUse::Stream);
}

void writeGraph(const Graph& graph, const std::string& format, std::ostream& out,
                const DrawingView& view) {
  const FileFormat* f = findFileFormat(format);
  // This check also guarantees that the write pointer called below is not null.
  if (f == nullptr || !serves(*f, FormatUse::Stream))
    throw io_error("\"" + format + "\" cannot be written to a stream");
  f->write(graph, out, view);
}

namespace {

std::unique_ptr<AtomicFile> openFor(const std::string& path) {
  try {
    return std::make_unique<AtomicFile>(path);
  } catch (const WriteError& e) {
    throw io_error(path, 0, 0, failed("cannot be opened for writing", e));
  }
}

void commit(AtomicFile& file, const std::string& path) {
  try {
    file.commit();
  } catch (const WriteError& e) {
    throw io_error(path, 0, 0, failed("cannot be written", e));
  }
}

}  // namespace

std::string vosviewerNetworkPath(const std::string& mapPath) {
  size_t dot = mapPath.rfind('.');
  size_t slash = mapPath.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // A dot that starts the file name is no extension here, so ".txt" becomes ".txt_network", not
  // "_network.txt".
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
    // Either file of the pair may have failed, so the path comes from the error and not from
    // mapPath.
    throw io_error(e.path(), 0, 0, failed("cannot be written", e));
  }
}

void exportGraph(const Graph& graph, const std::string& path, const DrawingView& view) {
  const std::string ext = pathFormat(path);
  // Refused before openFor(), so an unknown extension creates no temporary file. Every row that
  // can be written also streams, so what passes here passes the check in writeGraph() too.
  if (!isExportPath(path)) throw io_error(path, 0, 0, "unknown output format \"" + ext + "\"");
  // Written beside the target and renamed over it when complete, so that a failed or killed run
  // never leaves a truncated file in place of the previous one.
  std::unique_ptr<AtomicFile> file = openFor(path);
  // Writers see only a stream, so their errors name no file.
  try {
    writeGraph(graph, ext, file->stream(), view);
  } catch (const io_error& e) {
    if (!e.file().empty()) throw;
    // Built from reason() and not what(), which may already hold joined parts; line and column are
    // carried over.
    throw io_error(path, e.line(), e.column(), e.reason());
  }
  // Reached only when the writer returned normally, as an exception leaves the function before it.
  commit(*file, path);
}

void removeExportTemporariesOnSignals() { AtomicFile::removeTemporariesOnSignals(); }

}  // namespace nrv
