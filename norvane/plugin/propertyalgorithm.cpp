// Graph::applyPropertyAlgorithm: declared with the graph, run through the plug-in registry, so
// that the graph store itself knows nothing of plug-ins.
#include <memory>

#include "norvane/graph/graph.h"
#include "norvane/plugin/algorithm.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/progress.h"

namespace nrv {

bool Graph::applyPropertyAlgorithm(const std::string& algorithm, PropertyInterface* result,
                                   std::string& errorMessage, PluginProgress* progress,
                                   DataSet* parameters) {
  PluginProgress silent;
  if (progress == nullptr) progress = &silent;
  PluginLister* lister = PluginLister::instance();
  if (!lister->pluginExists(algorithm)) {
    errorMessage = "no algorithm named \"" + algorithm + "\"";
    return false;
  }
  if (result == nullptr || result->getGraph() != this) {
    errorMessage = "the result of \"" + algorithm + "\" must be a property of this graph";
    return false;
  }
  DataSet noParameters;
  AlgorithmContext context(this, parameters ? parameters : &noParameters, progress);
  std::unique_ptr<Plugin> plugin(lister->getPluginObject(algorithm, &context));
  auto* layout = dynamic_cast<LayoutAlgorithm*>(plugin.get());
  auto* target = dynamic_cast<LayoutProperty*>(result);
  if (layout == nullptr) {
    errorMessage = "\"" + algorithm + "\" is not a property algorithm";
    return false;
  }
  if (target == nullptr) {
    errorMessage = "\"" + algorithm + "\" writes a layout, not a " + result->getTypename();
    return false;
  }
  // The algorithm works on a copy so that a failure leaves the target as it was.
  LayoutProperty scratch(this);
  scratch.copy(*target);
  layout->result = &scratch;
  if (!layout->check(errorMessage)) return false;
  bool ok = layout->run();
  if (!ok || progress->state() == ProgressState::Cancel) {
    errorMessage = progress->getError();
    if (errorMessage.empty())
      errorMessage = ok ? "\"" + algorithm + "\" was cancelled" : "\"" + algorithm + "\" failed";
    return false;
  }
  target->copy(scratch);
  return true;
}

}  // namespace nrv
