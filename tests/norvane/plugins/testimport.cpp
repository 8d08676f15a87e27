// A tiny import plug-in for the tests: builds a small graph with every property kind.
#include <chrono>
#include <stdexcept>
#include <thread>

#include "norvane/graph/graph.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/error.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/progress.h"

namespace {

// Builds a chain of nodes from its parameters alone, without opening any file, and lets the caller
// choose how the run ends: normally, with a message on the error stream, with a failure or with an
// exception. The constructor declares the parameters and their defaults, and importGraph reads
// them back from dataSet by the same names, so a name must be changed in both places. The checks
// and the chosen failures come before the first use of graph, so a refused run adds nothing to it.
class TestImport : public nrv::ImportModule {
 public:
  explicit TestImport(const nrv::PluginContext* context) : ImportModule(context) {
    addInParameter<std::string>("file::filename",
                                "<html><head><style>.help { font-style: italic; }</style></head>"
                                "<body><table><tr><td><b>type</b></td><td>pathname</td></tr>"
                                "</table><p class=\"help\">Any text &amp; no file.</p></body>"
                                "</html>",
                                "");
    addInParameter<nrv::StringCollection>("Outcome", "What the import does", "ok;warn;fail;throw");
    addInParameter<int>("Count", "Number of nodes", "3", false);
    addInParameter<std::string>("label", "Label of the first node", "", false);
    addInParameter<int>("Pause", "Milliseconds of a step \"waiting\" before the nodes", "0", false);
  }
  std::string name() const override { return "Test import"; }
  std::string group() const override { return "Test"; }
  std::string author() const override { return "Tests"; }
  std::string date() const override { return "01/01/2026"; }
  std::string info() const override { return "Builds a chain of nodes"; }
  std::string release() const override { return "2.3"; }
  std::list<std::string> fileExtensions() const override { return {"test"}; }

  bool importGraph() override {
    std::string file;
    // The null test must come first, as the later lines use dataSet without testing it again. The
    // filename only has to be present; its text is not used afterwards.
    if (dataSet == nullptr || !dataSet->get("file::filename", file) || file.empty()) {
      pluginProgress->setError("Filename is empty.");
      return false;
    }
    nrv::StringCollection outcome("ok;warn;fail;throw");
    dataSet->get("Outcome", outcome);
    int count = 3;
    dataSet->get("Count", count);
    std::string label;
    dataSet->get("label", label);
    if (outcome.getCurrentString() == "fail") {
      pluginProgress->setError("it failed on purpose");
      return false;
    }
    // Not caught here, so the exception leaves importGraph and reaches whoever called it.
    if (outcome.getCurrentString() == "throw") throw std::runtime_error("thrown on purpose");
    int pause = 0;
    dataSet->get("Pause", pause);
    if (pause > 0) {
      pluginProgress->setComment("waiting");
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      pluginProgress->setComment("building");
    }

    auto* labels = graph->getProperty<nrv::StringProperty>("viewLabel");
    auto* colors = graph->getProperty<nrv::ColorProperty>("viewColor");
    auto* year = graph->getProperty<nrv::IntegerProperty>("year");
    auto* weight = graph->getProperty<nrv::DoubleProperty>("weight");
    auto* flag = graph->getProperty<nrv::BooleanProperty>("from Kevra");
    auto* teams = graph->getProperty<nrv::StringVectorProperty>("Kevra teams");
    auto* ranks = graph->getProperty<nrv::IntegerVectorProperty>("Kevra authors");
    graph->getProperty<nrv::IntegerProperty>("viewShape")->setAllNodeValue(4);
    std::vector<nrv::node> nodes;
    graph->addNodes(static_cast<unsigned>(count), nodes);
    for (int i = 0; i < count; ++i) {
      nrv::node n = nodes[static_cast<size_t>(i)];
      // With an empty label the first node is called "node 0", like the rest of the chain.
      labels->setNodeValue(n, i == 0 && !label.empty() ? label : "node " + std::to_string(i));
      year->setNodeValue(n, 2000 + i);
      weight->setNodeValue(n, 0.5 * i);
      if (i % 2 == 0) flag->setNodeValue(n, true);
      if (i == 1) colors->setNodeValue(n, nrv::Color::Beige);
      // The comma and quotes inside one element show up code that splits or joins the list without
      // quoting.
      if (i == 1) teams->setNodeValue(n, {"TeamA", "Team, \"B\""});
      if (i == 1) ranks->setNodeValue(n, {0, 2});
      // The guard also keeps i - 1u from wrapping round at i = 0. With three nodes the edges get
      // 1991 and 1992, the nodes 2000 to 2002.
      if (i > 0) year->setEdgeValue(graph->addEdge(nodes[i - 1u], n), 1990 + i);
      pluginProgress->progress(i + 1, count);
    }
    // Comes after the whole graph is built, and the import still counts as a success.
    if (outcome.getCurrentString() == "warn") nrv::error() << "Test import: odd input" << std::endl;
    return true;
  }
};

}  // namespace

NRV_PLUGIN(TestImport)
