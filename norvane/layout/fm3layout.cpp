// Registration of the FM^3 layout and the translation between the graph store and the FM^3 core.
#include "norvane/layout/fm3layout.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "norvane/graph/graph.h"
#include "norvane/layout/fm3/multilevel.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/progress.h"

namespace nrv {

namespace {
// Runs the FM^3 core as a layout plugin on the host's graph. The constructor declares the
// parameters, check() rejects an unusable edge length, and run() copies the settings into the
// core's options, renumbers the graph into a plain edge list, calls the core and writes the
// positions back as flat coordinates. The parameter names here are the keys for both declaring and
// reading, so the two must stay the same. The default thread count is shared by all instances in
// the process.
constexpr const char* kUnitEdgeLength = "unit edge length";
constexpr const char* kSeed = "seed";
constexpr const char* kThreads = "threads";
// The core's defaults are the parameters' defaults.
const fm3::Options kDefaults;

// Atomic because it is process-wide and may be set while a layout on another thread reads it. 0
// means that no default has been set.
std::atomic<unsigned> processThreads{0};
}  // namespace

FM3Layout::FM3Layout(const PluginContext* context) : LayoutAlgorithm(context) {
  addInParameter<double>(kUnitEdgeLength, "Desired length of an edge.",
                         realText(kDefaults.unitEdgeLength), false);
  addInParameter<unsigned>(kSeed, "Seed of the random choices; one seed, one drawing.",
                           std::to_string(kDefaults.seed), false);
  addInParameter<unsigned>(kThreads,
                           "Threads of the layout; 0: the process's default, every core it may "
                           "use unless set otherwise. The drawing does not depend on it.",
                           "0", false);
}

void FM3Layout::setDefaultThreads(unsigned threads) { processThreads = threads; }
unsigned FM3Layout::defaultThreads() { return processThreads; }

std::string FM3Layout::name() const { return kName; }
std::string FM3Layout::author() const { return "Norvane layout team"; }
std::string FM3Layout::date() const { return "21/12/2026"; }
std::string FM3Layout::info() const {
  return "Fast Multipole Multilevel Method: a force-directed layout for large graphs";
}
std::string FM3Layout::release() const { return "1.0"; }

bool FM3Layout::check(std::string& errorMessage) {
  double unit = kDefaults.unitEdgeLength;
  // A missing value passes, since the core's default then applies. The finite test is needed for
  // infinity, which is greater than 0; NaN fails both tests.
  if (dataSet != nullptr && dataSet->get(kUnitEdgeLength, unit) &&
      !(std::isfinite(unit) && unit > 0)) {
    errorMessage = "\"unit edge length\" must be a positive number, not " + realText(unit);
    return false;
  }
  return true;
}

bool FM3Layout::run() {
  fm3::MultilevelLayout layout;
  unsigned threads = 0;
  if (dataSet != nullptr) {
    dataSet->get(kUnitEdgeLength, layout.options().unitEdgeLength);
    unsigned seed = 1;
    if (dataSet->get(kSeed, seed)) layout.options().seed = seed;
    dataSet->get(kThreads, threads);
  }
  // A nonzero parameter wins over the process default; if both are 0, the core receives 0.
  layout.options().threads = threads != 0 ? threads : defaultThreads();
  // Node ids may have gaps; the core wants 0 .. n-1.
  const std::vector<node>& nodes = graph->nodes();
  // Indexed by node id, hence sized by the id bound and not the node count: ids 2, 5, 9 map to 0,
  // 1, 2, and the unused entries stay 0.
  std::vector<unsigned> index(graph->nodeIdBound(), 0);
  for (unsigned i = 0; i < nodes.size(); ++i) index[nodes[i].id] = i;
  std::vector<std::pair<unsigned, unsigned>> edges;
  edges.reserve(graph->numberOfEdges());
  for (edge e : graph->edges())
    edges.emplace_back(index[graph->source(e).id], index[graph->target(e).id]);

  std::vector<fm3::Point> positions;
  PluginProgress* progress = pluginProgress;
  bool done = false;
  try {
    done = layout.call(static_cast<unsigned>(nodes.size()), edges, positions,
                       [progress](int step, int maxStep) {
                         // Returning false asks the core to end early; without a progress object
                         // the layout always continues.
                         return progress == nullptr ||
                                progress->progress(step, maxStep) == ProgressState::Continue;
                       });
  } catch (const std::exception& e) {
    // Out of memory on a huge graph, chiefly: a failed layout, not a failed host.
    if (progress != nullptr) progress->setError(std::string("FM^3 layout failed: ") + e.what());
    return false;
  }
  if (!done) {
    // An error already recorded is kept, as it is more specific than these two messages.
    if (progress != nullptr && progress->getError().empty())
      progress->setError(progress->state() == ProgressState::Stop
                             ? "the layout was stopped before every node had a position"
                             : "the layout was cancelled");
    return false;
  }
  // Reached only on success, so a failed run writes nothing to result. positions follows the order
  // of nodes, the same order that index was built from.
  for (unsigned i = 0; i < nodes.size(); ++i)
    result->setNodeValue(nodes[i], Coord(static_cast<float>(positions[i].x),
                                         static_cast<float>(positions[i].y), 0.0f));
  return true;
}

NRV_PLUGIN(FM3Layout)

}  // namespace nrv
