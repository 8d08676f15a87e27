// The layout command: lay out a graph file again with the host's layout.
#include "norvane/cli/commands.h"
#include "norvane/cli/output.h"
#include "norvane/cli/parameters.h"
#include "norvane/cli/progressbar.h"
#include "norvane/cli/status.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/io/formats.h"
#include "norvane/io/graphreaders.h"
#include "norvane/layout/fm3layout.h"
#include "norvane/plugin/pluginlister.h"

namespace nrv {
namespace cli {

// Reads `in`, runs the layout over its "viewLayout" property and writes the same graph to each
// output. The format and the assignments are checked before the file is read, so a mistyped
// setting fails before a large graph is loaded.
int runLayout(const std::string& in, const std::vector<std::string>& assignments,
              const std::vector<Output>& outputs) {
  if (!isReadPath(in))
    throw UsageError("cannot read the format of \"" + in + "\" (use " +
                     formatList(FormatUse::Read) + ")");
  PluginLister* lister = PluginLister::instance();
  DataSet parameters =
      parameterSet(lister->pluginInformation(FM3Layout::kName), FM3Layout::kName, assignments);
  Graph graph;
  {
    TerminalProgress reading("reading " + in);
    readGraphFile(in, graph);
  }
  // The layout algorithm writes its positions here. A null pointer means the file holds a
  // "viewLayout" of another kind, which cannot take them.
  LayoutProperty* layout = graph.getProperty<LayoutProperty>("viewLayout");
  if (layout == nullptr) throw Failure(in + ": \"viewLayout\" is not a layout property");
  TerminalProgress progress("layout");
  std::string error;
  bool ok = graph.applyPropertyAlgorithm(FM3Layout::kName, layout, error, &progress, &parameters);
  // The bar is wiped before a failure is thrown, so the error message starts on an empty line.
  progress.finish();
  if (!ok) throw Failure("layout failed: " + error);
  for (const Output& o : outputs) writeOutput(graph, o.path, o.format);
  return Ok;
}

}  // namespace cli
}  // namespace nrv
