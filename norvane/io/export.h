// Writing a graph to a file in the format its extension names, and reading our JSON back.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "norvane/io/drawingview.h"

namespace nrv {

class Graph;
class PluginProgress;

/// A file that cannot be read or written, or a document that is not a graph of ours. The parts
/// are kept apart; what() joins them into one line, "FILE:LINE:COLUMN: reason" (or "FILE: reason"
/// when the fault has no place in the text, or the reason alone when no file is known, as for a
/// writer, which sees only a stream).
class io_error : public std::runtime_error {
 public:
  explicit io_error(const std::string& reason);
  /// `line` and `column` count from 1; 0 for both when the fault has no place in the text.
  io_error(const std::string& file, std::size_t line, std::size_t column,
           const std::string& reason);

  const std::string& file() const noexcept { return file_; }
  std::size_t line() const noexcept { return line_; }
  std::size_t column() const noexcept { return column_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string file_, reason_;
  std::size_t line_ = 0, column_ = 0;
};

/// The io_error for `message` at byte `offset` of `text`, the document read from `file`.
io_error errorAt(const std::string& file, const std::string& text, std::size_t offset,
                 const std::string& message);

/// The formats exportGraph() writes, by their file extensions: "json", "graphml", "gexf",
/// "dot", "svg", "png", "html", "net" (Pajek).
const std::vector<std::string>& exportFormats();
/// The extension of `path` in lower case, "" when it has none.
std::string pathFormat(const std::string& path);
/// Whether `path` ends in an extension exportGraph() knows (compared without case).
bool isExportPath(const std::string& path);
/// Whether writeGraph() can write `format` to a stream of any kind, such as standard output.
bool isStreamFormat(const std::string& format);

/// Writes `graph` to `path` in the format of its extension; nothing else is written. A picture
/// or map of a graph without positions in "viewLayout" is laid out first with FM3Layout::kName (for
/// the picture only; the graph is not changed). The file is written beside `path` under a temporary
/// name and renamed over it only when complete, so a failure (io_error) or a kill leaves whatever
/// `path` held before.
void exportGraph(const Graph& graph, const std::string& path, const DrawingView& view = {});

/// The network file that goes with a VOSviewer map file: "map.txt" gives "map_network.txt".
std::string vosviewerNetworkPath(const std::string& mapPath);
/// Writes the VOSviewer pair, the map at `mapPath` and the network at vosviewerNetworkPath(),
/// each complete or not at all, as exportGraph() does, and both or neither: when the map cannot
/// be put in place, the network file is put back as it was.
void exportVosviewer(const Graph& graph, const std::string& mapPath, const DrawingView& view = {});

/// For programs, once and early: the temporary files of exports under way are removed when a
/// signal ends the process (where the file system makes the exports name their temporary files;
/// elsewhere they have no name to leave behind).
void removeExportTemporariesOnSignals();

/// Writes `graph` to `out` in `format`, one of exportFormats(); throws io_error for others and
/// when the writer fails (a message naming no file).
void writeGraph(const Graph& graph, const std::string& format, std::ostream& out,
                const DrawingView& view = {});

/// The writers behind exportGraph(), one per format; those that draw or size nodes (SVG, PNG,
/// the map, GEXF, VOSviewer) show what `view` says of them, the others take no view.
void writeJson(const Graph& graph, std::ostream& out, const DrawingView& view = {});
void writeGraphML(const Graph& graph, std::ostream& out, const DrawingView& view = {});
void writeGexf(const Graph& graph, std::ostream& out, const DrawingView& view = {});
void writeDot(const Graph& graph, std::ostream& out, const DrawingView& view = {});
void writeSvg(const Graph& graph, std::ostream& out, const DrawingView& view = {});
/// Pajek: nodes renumbered from 1 in id order, "*Edges" or "*Arcs" by the graph's direction,
/// each with its "weight" (1 without one).
void writePajek(const Graph& graph, std::ostream& out, const DrawingView& view = {});
/// The VOSviewer pair: the map (id, label, position, cluster from "community", links, total
/// link strength, documents from the view's sizes) and the network (id pairs with their "weight").
void writeVosviewer(const Graph& graph, std::ostream& map, std::ostream& network,
                    const DrawingView& view = {});
/// Throws io_error when the picture is too large to be drawn.
void writePng(const Graph& graph, std::ostream& out, const DrawingView& view = {});
/// One self-contained page that draws the graph interactively (search, panel, legend) and
/// fetches nothing; the graph's texts are in it as escaped JSON, never as markup.
void writeHtmlMap(const Graph& graph, std::ostream& out, const DrawingView& view = {});

/// Reads a document written by writeJson() into `graph`, which must be empty: nodes and edges
/// keep their ids (gaps included) and every property listed is restored. "properties" may be
/// an empty list. Throws io_error; `graph` may then hold part of the document.
void readJson(std::istream& in, Graph& graph, const std::string& fileName = "<input>");
void readJsonFile(const std::string& path, Graph& graph);

}  // namespace nrv
