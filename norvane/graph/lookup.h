// Reading a graph's properties by name and kind, and the view properties every drawing knows.
#pragma once

#include <string>
#include <vector>

#include "norvane/graph/graph.h"

namespace nrv {

/// The property of that name when it exists with kind P, else nullptr; nothing is created.
template <class P>
const P* findProperty(const Graph& g, const std::string& name) {
  return dynamic_cast<const P*>(g.getProperty(name));
}

/// The name of the edge weights that the algorithms and writers read.
inline constexpr const char kWeightProperty[] = "weight";

/// Each edge's weight by edge id, read once from `name` as a double or an integer property;
/// 1 for every edge without one. Deleted edges' slots hold 0.
std::vector<double> edgeWeights(const Graph& g, const std::string& name = kWeightProperty);

/// Whether the graph has weights under `name` (a double or an integer property).
bool hasEdgeWeights(const Graph& g, const std::string& name = kWeightProperty);

/// The host's node shapes ("viewShape").
enum NodeShape : int { Square = 0, Triangle = 1, Diamond = 2, Circle = 4 };
/// Where the host draws a label ("viewLabelPosition").
enum LabelPosition : int {
  LabelCenter = 0,
  LabelTop = 1,
  LabelBottom = 2,
  LabelLeft = 3,
  LabelRight = 4
};

}  // namespace nrv
