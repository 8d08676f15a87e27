// The summary line of the import command.
#include "norvane/cli/importsummary.h"

#include <vector>

#include "norvane/plugin/importmodule.h"

namespace nrv {
namespace cli {

namespace {

// Only 1 takes the singular; 0 is written with the plural.
std::string counted(unsigned n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string importSummary(const DataSet& data, const Graph& graph, const std::string& out,
                          const std::vector<std::string>& notes) {
  std::string line;
  // Reused for each count; a count the import did not leave adds nothing to the line.
  unsigned n = 0;
  if (data.get(ImportReport::entries, n)) line = counted(n, "entry", "entries");
  std::vector<std::string> passed;
  if (data.get(ImportReport::duplicates, n))
    passed.push_back(counted(n, "duplicate", "duplicates"));
  if (data.get(ImportReport::errors, n)) passed.push_back(counted(n, "error", "errors"));
  passed.insert(passed.end(), notes.begin(), notes.end());
  if (!passed.empty()) {
    // Without a count of entries the parenthesis opens the line, as in "(1 error), 5 nodes, 4
    // edges", so it needs no space before it.
    line += line.empty() ? "(" : " (";
    for (size_t i = 0; i < passed.size(); ++i) line += (i ? ", " : "") + passed[i];
    line += ")";
  }
  // When neither entries nor notes were found, the line starts directly with the number of nodes.
  if (!line.empty()) line += ", ";
  line += counted(graph.numberOfNodes(), "node", "nodes") + ", " +
          counted(graph.numberOfEdges(), "edge", "edges") + " \u2192 " +
          (out == "-" ? std::string("standard output") : out);
  return line;
}

}  // namespace cli
}  // namespace nrv
