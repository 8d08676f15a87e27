// Running the BibTeX import in this process through the host's loader, and reading the graph.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "norvane/graph/graph.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/progress.h"
#include "testfiles.h"

namespace importtest {

/// The three choices of "Nodes to import".
extern const char* const kModes[3];

/// The outcome of one import.
struct ImportRun {
  std::unique_ptr<nrv::Graph> graph = std::make_unique<nrv::Graph>();
  bool result = false;
  std::string progressError;
  std::string errorStream;     // what the import wrote to nrv::error()
  std::string standardOutput;  // anything written to standard output
  std::string warningStream;   // what the import wrote to nrv::warning()
};

/// The identity parameters of an import: "Author identity" and the thesaurus file.
struct IdentitySettings {
  bool fullNames = false;
  std::string thesaurus;
};

/// Loads the plug-in folder of the build tree once per process; fails the test when the
/// BibTeX module is not there.
void loadPluginsOnce();

/// Imports `path` in the mode named `mode` into a new graph, capturing both output streams;
/// `progress` is the import's progress object (none: a silent one of its own).
ImportRun runImport(const std::string& path, const std::string& mode,
                    nrv::PluginProgress* progress = nullptr, const IdentitySettings& identity = {});
/// The same into `run.graph` as it stands; `inheritCrossref` sets "Inherit crossref fields", and
/// `more` sets any other parameter.
void runImportInto(ImportRun& run, const std::string& path, const std::string& mode,
                   nrv::PluginProgress* progress = nullptr, const IdentitySettings& identity = {},
                   bool inheritCrossref = false,
                   const std::function<void(nrv::DataSet&)>& more = nullptr);

inline const zbtest::Fixtures fixture("ImportBibTeX");

/// Nodes whose "viewLabel" is `label`.
std::vector<nrv::node> labelled(nrv::Graph& g, const std::string& label);
/// The one node labelled `label`; an invalid node (and a test failure) otherwise.
nrv::node only(nrv::Graph& g, const std::string& label);
/// Every edge as "source label -> target label", sorted.
std::vector<std::string> edgeList(nrv::Graph& g);

/// The value of node property `name` (which must exist with kind P) on `n`.
template <class P>
typename P::value_type nodeValue(nrv::Graph& g, const std::string& name, nrv::node n) {
  auto* p = dynamic_cast<P*>(static_cast<const nrv::Graph&>(g).getProperty(name));
  EXPECT_NE(p, nullptr) << "no property " << name << " of the expected kind";
  if (p == nullptr) return {};
  return p->getNodeValue(n);
}

template <class P>
typename P::value_type edgeValue(nrv::Graph& g, const std::string& name, nrv::edge e) {
  auto* p = dynamic_cast<P*>(static_cast<const nrv::Graph&>(g).getProperty(name));
  EXPECT_NE(p, nullptr) << "no property " << name << " of the expected kind";
  if (p == nullptr) return {};
  return p->getEdgeValue(e);
}

}  // namespace importtest
