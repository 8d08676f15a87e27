// The algorithm and layout bases.
#include "norvane/plugin/algorithm.h"

namespace nrv {

// Copies the run's pointers out of the context; a null context fails the dynamic_cast, so an
// object made only for its metadata keeps null members.
Algorithm::Algorithm(const PluginContext* context) {
  if (auto* c = dynamic_cast<const AlgorithmContext*>(context)) {
    graph = c->graph;
    dataSet = c->dataSet;
    pluginProgress = c->pluginProgress;
  }
}

std::string Algorithm::category() const { return "Algorithm"; }
bool Algorithm::check(std::string&) { return true; }
std::string LayoutAlgorithm::category() const { return "Layout"; }

}  // namespace nrv
