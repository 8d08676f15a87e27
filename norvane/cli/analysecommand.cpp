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
#include "norvane/cli/status.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/io/formats.h"
#include "norvane/io/graphreaders.h"

namespace nrv {
namespace cli {

int runAnalyse(const std::string& in, const std::string& out, const std::string& format,
               const AnalysisOptions& analysis) {
  outputFormat(out, format);
  // A links.csv of `--format tables` or of the Dask job is a saved network too.
  const bool links = pathFormat(in) == "csv";
  if (!links && !isReadPath(in))
    throw UsageError("cannot read the format of \"" + in + "\" (use " +
                     formatList(FormatUse::Read) + ", .csv)");
  std::error_code ec;
  if (out != "-" && std::filesystem::equivalent(in, out, ec))
    throw UsageError("the output \"" + out + "\" is the input \"" + in + "\"");
  Graph graph, network;
  if (links)
    bibnet::readLinks(in, graph);
  else
    readGraphFile(in, graph);
  bibnet::NetworkRun run;
  makeNetwork(graph, network, analysis, &run);
  // What an import's summary line would say of the network.
  std::string notes;
  for (const std::string& phrase : run.summary()) notes += (notes.empty() ? "" : "; ") + phrase;
  if (!notes.empty()) std::cerr << "norvane: note: " << notes << "\n";
  writeOutput(network, bibnet::drawingView(network, graph, run.papers), out, format);
  return Ok;
}

}  // namespace cli
}  // namespace nrv
