// An import plug-in written outside the host's tree: a ring of nodes, laid out by the host.
#include "norvane/graph/graph.h"
#include "norvane/layout/fm3layout.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/progress.h"

namespace {

// Builds a ring of nodes and has the host's layout algorithm place them. The constructor declares
// the "size" parameter, importGraph reads it from the data set, adds nodes and edges, and then
// fills "viewLayout".
class OutsideImport : public nrv::ImportModule {
 public:
  explicit OutsideImport(const nrv::PluginContext* context) : ImportModule(context) {
    // The name must match the one importGraph reads, and the default equals its fallback of 4.
    addInParameter<int>("size", "Number of nodes of the ring", "4", false);
  }
  std::string name() const override { return "Outside ring"; }
  std::string group() const override { return "Test"; }
  std::string author() const override { return "Tests"; }
  std::string date() const override { return "21/12/2026"; }
  std::string info() const override { return "A ring built outside the host's tree"; }
  std::string release() const override { return "1.0"; }

  bool importGraph() override {
    int size = 4;
    if (dataSet != nullptr) dataSet->get("size", size);
    std::vector<nrv::node> nodes;
    graph->addNodes(static_cast<unsigned>(size), nodes);
    // The modulo closes the ring: with 4 nodes the last edge runs from 3 to 0. One node gets a
    // loop.
    for (size_t k = 0; k < nodes.size(); ++k)
      graph->addEdge(nodes[k], nodes[(k + 1) % nodes.size()]);
    std::string error;
    // The layout's result is the import's result, so a failed layout fails the import.
    return graph->applyPropertyAlgorithm(nrv::FM3Layout::kName,
                                         graph->getProperty<nrv::LayoutProperty>("viewLayout"),
                                         error, pluginProgress);
  }
};

}  // namespace

NRV_PLUGIN(OutsideImport)
