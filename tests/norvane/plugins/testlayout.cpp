// A grid layout for tests, registered as "Test grid" and, when the host has no layout of that
// name, as "FM^3 (OGDF)".
#include <cmath>

#include "norvane/graph/graph.h"
#include "norvane/plugin/algorithm.h"
#include "norvane/plugin/pluginlister.h"

namespace {

// Places nodes on a square grid, node k at column k % side and row k / side, 10 units apart. A
// factory builds a new layout on each call, under the name it was given, and a namespace-scope
// object registers the factories during static initialisation.
class GridLayout : public nrv::LayoutAlgorithm {
 public:
  GridLayout(const nrv::PluginContext* context, std::string name)
      : LayoutAlgorithm(context), name_(std::move(name)) {}
  std::string name() const override { return name_; }
  std::string author() const override { return "Tests"; }
  std::string date() const override { return "01/01/2026"; }
  std::string info() const override { return "Grid placement for tests"; }
  std::string release() const override { return "1.0"; }
  bool run() override {
    const auto& nodes = graph->nodes();
    unsigned side = static_cast<unsigned>(std::ceil(std::sqrt(nodes.size())));
    // For 5 nodes side is 3 and k = 4 lands at (10, 10); with no nodes side is 0, but the loop
    // body that divides by it does not run.
    for (unsigned k = 0; k < nodes.size(); ++k)
      result->setNodeValue(nodes[k], nrv::Coord(10.0f * (k % side), 10.0f * (k / side)));
    return true;
  }

 private:
  std::string name_;
};

struct Factory : nrv::FactoryInterface {
  explicit Factory(const char* n) : name(n) {}
  nrv::Plugin* createPluginObject(nrv::PluginContext* c) override {
    return new GridLayout(c, name);
  }
  const char* name;
};

struct Registration {
  Registration() {
    // Static, because the lister is handed their addresses and this constructor returns.
    static Factory grid("Test grid"), standIn("FM^3 (OGDF)");
    nrv::PluginLister::registerPlugin(&grid);
    if (!nrv::PluginLister::instance()->pluginExists("FM^3 (OGDF)"))
      nrv::PluginLister::registerPlugin(&standIn);
  }
} registration;

}  // namespace
