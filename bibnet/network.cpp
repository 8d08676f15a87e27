#include "bibnet/network.h"

#include <stdexcept>

#include "norvane/graph/graph.h"
#include "norvane/layout/fm3layout.h"

namespace bibnet {

using namespace nrv;

NetworkRun makeNetwork(const Graph& source, Graph& network, const NetworkOptions& o,
                       PluginProgress* progress) {
  NetworkRun run;
  buildCoauthorship(source, network, o.counting);
  applyFilters(network, o.filters);
  if (o.findCommunities) run.communities = analysis::detectCommunities(network, o.communities);
  analysis::computePageRank(network);
  run.betweenness = analysis::computeBetweenness(network);
  analysis::colorByCommunity(network);

  std::string error;
  if (!network.applyPropertyAlgorithm(
          FM3Layout::kName, network.getProperty<LayoutProperty>("viewLayout"), error, progress))
    throw std::runtime_error("layout failed: " + error);
  return run;
}

}  // namespace bibnet
