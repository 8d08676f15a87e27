// Where a command's graph goes: a file in the format of its extension, or standard output.
#pragma once

#include <string>
#include <vector>

namespace bibnet {
struct AuthorPapers;
}

namespace nrv {

class Graph;
struct DrawingView;

namespace cli {

/// The format `out` will be written in: its extension, or for "-" (standard output) `format`,
/// "json" when that is empty; "vosviewer" for any `out` but "-". Throws UsageError for a format
/// that cannot go there.
std::string outputFormat(const std::string& out, const std::string& format);

/// Writes `graph` in the format outputFormat() chose, drawn as the bibliometrics layer says;
/// throws StatusError(WriteFailed) when it cannot.
void writeOutput(const Graph& graph, const std::string& out, const std::string& format);
/// The same, drawn as `view` says.
void writeOutput(const Graph& graph, const DrawingView& view, const std::string& out,
                 const std::string& format);

/// One output of a run and the format it is written in.
struct Output {
  std::string path, format;
};
/// Whether writing `out` in `format` (as outputFormat() takes them) reads a drawing view:
/// pictures, maps, GEXF's sizes and VOSviewer do; the graph formats (JSON, GraphML, DOT, Pajek)
/// write the graph alone.
bool readsView(const std::string& out, const std::string& format);
/// Whether any of `outputs` reads a drawing view.
bool readsView(const std::vector<Output>& outputs);
/// The outputs of one run, each checked as outputFormat() checks it. With several, `format`
/// names the format of "-", or as "vosviewer" that of the outputs ending in ".txt"; the others
/// are written in the format of their extension. Throws UsageError as outputFormat() does, and
/// for an output named twice.
std::vector<Output> outputsFor(const std::vector<std::string>& paths, const std::string& format);
/// Writes a co-author network to each output, the HTML maps last: cut down in place to
/// `mapLimit` authors (bibnet::limitForMap) when it is larger, with the view's notice saying so
/// (and a note on standard error). With `papers`, the view's documents are added
/// (bibnet::addDocuments()) for the maps only, after the cut. Throws as writeOutput() does.
void writeNetworkOutputs(Graph& network, DrawingView& view, const std::vector<Output>& outputs,
                         unsigned mapLimit, const bibnet::AuthorPapers* papers = nullptr);
/// Writes the view's summary tables to `path` as bibnet::writeSummary() does, atomically; throws
/// StatusError(WriteFailed) when it cannot.
void writeSummaryFile(const DrawingView& view, const std::string& path);

/// "a.json, b.graphml", for messages and the summary line.
std::string outputNames(const std::vector<Output>& outputs);

}  // namespace cli
}  // namespace nrv
