// The analyse command: the co-authorship network of a saved graph.
#include <filesystem>
#include <iostream>

#include "bibnet/tables.h"
#include "norvane/cli/analysisoptions.h"
#include "norvane/cli/commands.h"
#include "norvane/cli/output.h"
#include "norvane/cli/status.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/io/graphreaders.h"

namespace nrv {
namespace cli {

int runAnalyse(const std::string& in, const std::string& out, const std::string& format,
               const AnalysisOptions& analysis) {
  outputFormat(out, format);
  // A links.csv of `--format tables` or of the Dask job is a saved network too.
  const bool links = pathFormat(in) == "csv";
  if (!links && !isReadPath(in)) {
    std::string list;
    for (const std::string& f : readFormats()) list += (list.empty() ? "." : ", .") + f;
    throw UsageError("cannot read the format of \"" + in + "\" (use " + list + ", .csv)");
  }
  std::error_code ec;
  if (out != "-" && std::filesystem::equivalent(in, out, ec))
    throw UsageError("the output \"" + out + "\" is the input \"" + in + "\"");
  Graph graph, network;
  try {
    if (links)
      bibnet::readLinks(in, graph);
    else
      readGraphFile(in, graph);
  } catch (const std::exception& e) {
    std::cerr << "norvane: " << e.what() << "\n";
    return Failed;
  }
  const std::string why = makeNetwork(graph, network, analysis);
  if (!why.empty()) {
    std::cerr << "norvane: " << why << "\n";
    return Failed;
  }
  return writeOutput(network, out, format);
}

}  // namespace cli
}  // namespace nrv
