// The analyse command: the co-authorship network of a saved graph.
#include <filesystem>
#include <iostream>

#include "bibnet/drawingview.h"
#include "bibnet/network.h"
#include "bibnet/tables.h"
#include "norvane/cli/analysisoptions.h"
#include "norvane/cli/commands.h"
#include "norvane/cli/importsummary.h"
#include "norvane/cli/output.h"
#include "norvane/cli/progressbar.h"
#include "norvane/cli/status.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/io/formats.h"
#include "norvane/io/graphreaders.h"

namespace nrv {
namespace cli {

int runAnalyse(const std::string& in, const std::vector<Output>& outputs,
               const AnalysisOptions& analysis) {
  // A links.csv of `--format tables` or of the Dask job is a saved network too.
  const bool links = pathFormat(in) == "csv";
  if (!links && !isReadPath(in))
    throw UsageError("cannot read the format of \"" + in + "\" (use " +
                     formatList(FormatUse::Read) + ", .csv)");
  std::error_code ec;
  for (const Output& o : outputs)
    if (o.path != "-" && std::filesystem::equivalent(in, o.path, ec))
      throw UsageError("the output \"" + o.path + "\" is the input \"" + in + "\"");
  Graph graph, network;
  {
    TerminalProgress reading("reading " + in);
    if (links)
      bibnet::readLinks(in, graph);
    else
      readGraphFile(in, graph);
  }
  bibnet::NetworkRun run;
  makeNetwork(graph, network, analysis, &run);
  // What an import's summary line would say of the network.
  std::string notes;
  for (const std::string& phrase : run.summary()) notes += (notes.empty() ? "" : "; ") + phrase;
  if (!notes.empty()) std::cerr << "norvane: note: " << notes << "\n";
  DrawingView view;
  if (!analysis.summary.empty() || readsView(outputs)) {
    TerminalProgress step("drawing view");
    view = bibnet::drawingView(network, run.papers, false);
  }
  if (!analysis.summary.empty()) writeSummaryFile(view, analysis.summary);
  writeNetworkOutputs(network, view, outputs, analysis.mapLimit, &run.papers);
  return Ok;
}

}  // namespace cli
}  // namespace nrv
