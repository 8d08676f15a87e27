// Writing a graph to a file in the format its extension names, and reading our JSON back.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace nrv {

class Graph;
class PluginProgress;

/// A file that cannot be read or written, or a document that is not a graph of ours; the
/// message is one line naming the file (and line and column for syntax errors).
class io_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Whether `path` ends in an extension exportGraph() knows: .json, .graphml, .gexf, .dot,
/// .svg or .png (compared without case).
bool isExportPath(const std::string& path);

/// Writes `graph` to `path` in the format of its extension; nothing else is written. A picture
/// of a graph without positions in "viewLayout" is laid out first with "FM^3 (OGDF)" (for the
/// picture only; the graph is not changed). Throws io_error.
void exportGraph(const Graph& graph, const std::string& path);

/// The writers behind exportGraph(), one per format.
void writeJson(const Graph& graph, std::ostream& out);
void writeGraphML(const Graph& graph, std::ostream& out);
void writeGexf(const Graph& graph, std::ostream& out);
void writeDot(const Graph& graph, std::ostream& out);
void writeSvg(const Graph& graph, std::ostream& out);
/// Throws io_error when the picture cannot be encoded or written.
void writePng(const Graph& graph, const std::string& path);

/// Reads a document written by writeJson() into `graph`, which must be empty: nodes and edges
/// keep their ids (gaps included) and every property listed is restored. "properties" may be
/// an empty list. Throws io_error; `graph` may then hold part of the document.
void readJson(std::istream& in, Graph& graph, const std::string& fileName = "<input>");
void readJsonFile(const std::string& path, Graph& graph);

}  // namespace nrv
