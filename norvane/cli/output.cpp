// Writing the resulting graph.
#include "norvane/cli/output.h"

#include <iostream>
#include <new>

#include "bibnet/drawingview.h"
#include "bibnet/maplimit.h"
#include "bibnet/summary.h"
#include "norvane/cli/progressbar.h"
#include "norvane/cli/status.h"
#include "norvane/io/drawingview.h"
#include "norvane/io/export.h"
#include "norvane/io/formats.h"
#include "toolsupport/atomicfile.h"

namespace nrv {
namespace cli {
// Standard output has no extension to go by, so `format` decides there. For a path the extension
// decides, and `format` may at most agree with it: "json" with "net.graphml" is a usage error,
// while "graphml" with it passes.
std::string outputFormat(const std::string& out, const std::string& format) {
  if (out == "-") {
    const std::string chosen = format.empty() ? "json" : format;
    if (!isStreamFormat(chosen))
      throw UsageError("the format \"" + chosen + "\" cannot be written to standard output");
    return chosen;
  }
  // The VOSviewer pair is two files, named after the map file; tables are a folder of files.
  if (format == "vosviewer" || format == "tables") return format;
  // Runs after the two formats above are returned, because neither needs to match the extension of
  // `out`.
  if (!format.empty() && format != pathFormat(out))
    throw UsageError("--format " + format + " is for standard output; \"" + out +
                     "\" is written in the format of its extension");
  if (!isExportPath(out))
    throw UsageError("unknown output format of \"" + out + "\" (use " +
                     formatList(FormatUse::Write) + ")");
  return pathFormat(out);
}

bool readsView(const std::string& out, const std::string& format) {
  if (format == "vosviewer") return true;
  const std::string written = outputFormat(out, format);
  // The formats that need no view are listed, so any other one, "tables" included, gets a view. A
  // new format that is left out here costs time but is not drawn from an empty view.
  return written != "json" && written != "graphml" && written != "dot" && written != "net";
}

bool readsView(const std::vector<Output>& outputs) {
  for (const Output& o : outputs)
    if (readsView(o.path, o.format)) return true;
  return false;
}

void writeOutput(const Graph& graph, const std::string& out, const std::string& format) {
  // The command line draws bibliographies as the bibliometrics layer says, any other graph as
  // the host does; a view costs about as much as writing, so only what reads one gets one.
  writeOutput(graph, readsView(out, format) ? bibnet::drawingView(graph) : DrawingView(), out,
              format);
}

void writeOutput(const Graph& graph, const DrawingView& view, const std::string& out,
                 const std::string& format) {
  TerminalProgress progress("writing " + (out == "-" ? std::string("standard output") : out));
  try {
    if (out == "-") {
      writeGraph(graph, outputFormat(out, format), std::cout, view);
      // Buffered text may fail only when it is flushed, so the stream is tested after the flush. A
      // full disk or a closed pipe would otherwise pass as success.
      std::cout.flush();
      if (!std::cout) throw io_error("standard output", 0, 0, "cannot be written");
    } else if (format == "vosviewer") {
      exportVosviewer(graph, out, view);
    } else {
      exportGraph(graph, out, view);
    }
  } catch (const std::bad_alloc&) {
    // Passed on unchanged so that main() reports it as out of memory. The handler below would turn
    // it into a write failure.
    throw;
  } catch (const std::exception& e) {
    throw StatusError(WriteFailed, e.what());
  }
}

// The order matters: limitForMap() cuts `network` itself, so each output that needs the whole
// network is written in the first loop and the maps wait until after the cut. Callers must expect
// a smaller network and a changed view afterwards.
void writeNetworkOutputs(Graph& network, DrawingView& view, const std::vector<Output>& outputs,
                         unsigned mapLimit, const bibnet::AuthorPapers* papers) {
  // These point into `outputs`, which must not change while they are in use.
  std::vector<const Output*> maps;
  for (const Output& o : outputs) {
    if (o.format != "vosviewer" && outputFormat(o.path, o.format) == "html")
      maps.push_back(&o);
    else
      writeOutput(network, view, o.path, o.format);
  }
  // Without a map nothing is cut, and the network keeps its size whatever `mapLimit` is.
  if (maps.empty()) return;
  bibnet::MapLimit limit;
  limit.authors = mapLimit;
  std::string left;
  {
    TerminalProgress step("map limit");
    left = bibnet::limitForMap(network, limit);
  }
  // An empty text means that nothing was left out, so there is no notice to show.
  if (!left.empty()) {
    view.notice = left + " Use --map-limit to change this.";
    std::vector<Output> named;
    for (const Output* o : maps) named.push_back(*o);
    std::cerr << "norvane: note: " << outputNames(named) << ": " << left << "\n";
  }
  if (papers) {
    TerminalProgress step("map documents");
    // Added after the cut, so the view gets documents for the network the maps will show, and the
    // outputs written earlier do not carry them.
    bibnet::addDocuments(view, network, *papers);
  }
  for (const Output* o : maps) writeOutput(network, view, o->path, o->format);
}

void writeSummaryFile(const DrawingView& view, const std::string& path) {
  try {
    toolsupport::AtomicFile file(path);
    bibnet::writeSummary(view.summary, file.stream());
    // The commit is the last step: if writing the summary throws, it is never reached.
    file.commit();
  } catch (const std::exception& e) {
    throw StatusError(WriteFailed, path + ": cannot be written: " + e.what());
  }
}

// With "a.json", "map.txt" and "-" under the format "vosviewer", only map.txt keeps it and the
// other two get an empty format. Under "json", only "-" keeps it. A single output takes `format`
// as it is.
std::vector<Output> outputsFor(const std::vector<std::string>& paths, const std::string& format) {
  std::vector<Output> outputs;
  for (const std::string& p : paths) {
    for (const Output& o : outputs)
      if (o.path == p) throw UsageError("the output \"" + p + "\" is named twice");
    std::string f = format;
    if (paths.size() > 1) {
      if (format == "tables") throw UsageError("--format tables is a folder of its own: one -o");
      if (format == "vosviewer")
        f = pathFormat(p) == "txt" ? format : "";
      else if (p != "-")
        f = "";
    }
    // outputFormat() is called here for its checks too, so a bad name is thrown before any work.
    // The text "vosviewer" is stored because writeOutput() compares against it to choose the
    // exporter.
    outputs.push_back({p, outputFormat(p, f) == "vosviewer" ? "vosviewer" : f});
  }
  return outputs;
}

std::string outputNames(const std::vector<Output>& outputs) {
  std::string names;
  for (const Output& o : outputs)
    names +=
        (names.empty() ? "" : ", ") + (o.path == "-" ? std::string("standard output") : o.path);
  return names;
}

}  // namespace cli
}  // namespace nrv
