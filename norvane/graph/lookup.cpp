/*
 * Gathers edge weights from a graph's double or integer property into an array indexed by edge id,
 * and creates no property when none fits.
 */
#include "norvane/graph/lookup.h"

namespace nrv {

std::vector<double> edgeWeights(const Graph& g, const std::string& name) {
  std::vector<double> w(g.edgeIdBound(), 0.0);
  const auto* real = findProperty<DoubleProperty>(g, name);
  // Looked up only when the double lookup finds nothing.
  const auto* whole = real ? nullptr : findProperty<IntegerProperty>(g, name);
  for (edge e : g.edges())
    w[e.id] = real ? real->getEdgeValue(e) : whole ? whole->getEdgeValue(e) : 1.0;
  return w;
}

bool hasEdgeWeights(const Graph& g, const std::string& name) {
  return findProperty<DoubleProperty>(g, name) != nullptr ||
         findProperty<IntegerProperty>(g, name) != nullptr;
}

}  // namespace nrv
