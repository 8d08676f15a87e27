// The line that tells what an import produced.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "norvane/graph/graph.h"
#include "norvane/plugin/dataset.h"

namespace nrv {
namespace cli {

/// "14469 entries (2 duplicates, 1 error), 21873 nodes, 40112 edges → out.graphml": the counts
/// of nrv::ImportReport the import left in `data` (those it left), then the graph's size and
/// where it went ("-" is standard output); `notes` join the counts in parentheses.
std::string importSummary(const DataSet& data, const Graph& graph, const std::string& out,
                          const std::vector<std::string>& notes = {});

}  // namespace cli
}  // namespace nrv
