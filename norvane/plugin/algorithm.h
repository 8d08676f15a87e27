// The base of algorithms run on a graph, and of layouts, which write node positions.
#pragma once

#include <string>

#include "norvane/graph/property.h"
#include "norvane/plugin/plugin.h"

namespace nrv {

/// An algorithm; Graph::applyPropertyAlgorithm (propertyalgorithm.cpp) creates it, calls check()
/// then run().
class Algorithm : public Plugin {
 public:
  /// Takes graph, data set and progress from `context` when it is an AlgorithmContext.
  explicit Algorithm(const PluginContext* context);
  std::string category() const override;
  /// Whether the algorithm can run on `graph`; when not, a one-line reason in errorMessage.
  virtual bool check(std::string& errorMessage);
  /// Runs the algorithm; false on failure, with the reason set on the progress object.
  virtual bool run() = 0;

  Graph* graph = nullptr;
  DataSet* dataSet = nullptr;
  /// Never null while run() executes.
  PluginProgress* pluginProgress = nullptr;
};

/// A layout: run() writes a position for every node of `graph` into `result`, a property that
/// is not one of the graph's (the host copies it into the target afterwards).
class LayoutAlgorithm : public Algorithm {
 public:
  explicit LayoutAlgorithm(const PluginContext* context) : Algorithm(context) {}
  /// "Layout"
  std::string category() const override;

  LayoutProperty* result = nullptr;
};

}  // namespace nrv
