// A stand-in for the real layout in tests: nodes on a grid, registered as "FM^3 (OGDF)" only when
// no layout of that name is there yet, else under a name of its own.
#include <cmath>

#include "norvane/graph/graph.h"
#include "norvane/plugin/algorithm.h"
#include "norvane/plugin/pluginlister.h"

namespace {

class GridLayout : public nrv::LayoutAlgorithm {
 public:
  explicit GridLayout(const nrv::PluginContext* context) : LayoutAlgorithm(context) {}
  static bool standIn;
  std::string name() const override { return standIn ? "FM^3 (OGDF)" : "Grid layout (tests)"; }
  std::string author() const override { return "Tests"; }
  std::string date() const override { return "01/01/2026"; }
  std::string info() const override { return "Grid placement for tests"; }
  std::string release() const override { return "1.0"; }
  bool run() override {
    const auto& nodes = graph->nodes();
    unsigned side = static_cast<unsigned>(std::ceil(std::sqrt(nodes.size())));
    for (unsigned k = 0; k < nodes.size(); ++k)
      result->setNodeValue(nodes[k], nrv::Coord(10.0f * (k % side), 10.0f * (k / side)));
    return true;
  }
};

bool GridLayout::standIn = true;

struct Registration {
  Registration() {
    static struct Factory : nrv::FactoryInterface {
      nrv::Plugin* createPluginObject(nrv::PluginContext* c) override { return new GridLayout(c); }
    } factory;
    GridLayout::standIn = !nrv::PluginLister::instance()->pluginExists("FM^3 (OGDF)");
    nrv::PluginLister::registerPlugin(&factory);
  }
} registration;

}  // namespace
