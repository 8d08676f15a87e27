// Running the BibTeX import in this process through the host's loader, and reading the graph.
#include "import_test_support.h"

#include <algorithm>
#include <sstream>

#include "norvane/plugin/dataset.h"
#include "norvane/plugin/error.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/pluginloader.h"
#include "norvane/plugin/progress.h"
#include "norvane/plugin/stringcollection.h"

namespace importtest {

// Runs the BibTeX importer as a host does, from parameters in a data set to a filled graph, and
// turns that graph into labels a test can compare. runImport makes a new ImportRun and hands it to
// runImportInto, which loads the plug-ins, fills the data set, runs the module and stores its
// result, messages and captured output in the run. The lookups then find nodes by their viewLabel.
// The mode names here must match the choices offered for "Nodes to import" in runImportInto.
const char* const kModes[3] = {"Authors", "Authors & Publications", "Publications"};

void loadPluginsOnce() {
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    nrv::loadPlugins(ZB_PLUGIN_DIR);
  }
  ASSERT_TRUE(nrv::PluginLister::instance()->pluginExists("BibTeX"));
}

// Being void lets this function use ASSERT_NE, which returns without a value; the outcome goes out
// through run.
void runImportInto(ImportRun& run, const std::string& path, const std::string& mode,
                   nrv::PluginProgress* progress, const IdentitySettings& identity,
                   bool inheritCrossref, const std::function<void(nrv::DataSet&)>& more) {
  loadPluginsOnce();
  nrv::DataSet data;
  data.set("file::filename", path);
  nrv::StringCollection nodes("Authors;Authors & Publications;Publications");
  EXPECT_TRUE(nodes.setCurrent(mode));
  data.set("Nodes to import", nodes);
  nrv::StringCollection rule("Initials and last name;Full first names");
  rule.setCurrent(identity.fullNames ? 1u : 0u);
  data.set("Author identity", rule);
  if (!identity.thesaurus.empty()) data.set("author thesaurus::filename", identity.thesaurus);
  if (inheritCrossref) data.set("Inherit crossref fields", true);
  if (more) more(data);
  nrv::PluginProgress silent;
  if (progress == nullptr) progress = &silent;
  nrv::AlgorithmContext context(run.graph.get(), &data, progress);
  std::unique_ptr<nrv::Plugin> plugin(
      nrv::PluginLister::instance()->getPluginObject("BibTeX", &context));
  auto* module = dynamic_cast<nrv::ImportModule*>(plugin.get());
  // A missing plug-in ends the run here, before the streams are redirected, and leaves run.result
  // as it was.
  ASSERT_NE(module, nullptr);

  std::ostringstream errors, warnings;
  nrv::setErrorStream(&errors);
  nrv::setWarningStream(&warnings);
  testing::internal::CaptureStdout();
  run.result = module->importGraph();
  run.standardOutput = testing::internal::GetCapturedStdout();
  // Both redirections must end before errors and warnings go out of scope, since the host was
  // given their addresses.
  nrv::setErrorStream(nullptr);
  nrv::setWarningStream(nullptr);
  run.errorStream = errors.str();
  run.warningStream = warnings.str();
  run.progressError = progress->getError();
}

ImportRun runImport(const std::string& path, const std::string& mode, nrv::PluginProgress* progress,
                    const IdentitySettings& identity) {
  ImportRun run;
  runImportInto(run, path, mode, progress, identity);
  return run;
}

namespace {

std::string label(nrv::Graph& g, nrv::node n) {
  // A graph without viewLabel gives "?" for each node, so edgeList still shows one line per edge.
  const nrv::PropertyInterface* p = static_cast<const nrv::Graph&>(g).getProperty("viewLabel");
  return p == nullptr ? "?" : p->getNodeStringValue(n);
}

}  // namespace

std::vector<nrv::node> labelled(nrv::Graph& g, const std::string& text) {
  std::vector<nrv::node> found;
  for (nrv::node n : g.nodes()) {
    if (label(g, n) == text) found.push_back(n);
  }
  return found;
}

nrv::node only(nrv::Graph& g, const std::string& text) {
  const std::vector<nrv::node> found = labelled(g, text);
  EXPECT_EQ(found.size(), 1u) << "nodes labelled '" << text << "'";
  return found.size() == 1 ? found[0] : nrv::node();
}

std::vector<std::string> edgeList(nrv::Graph& g) {
  std::vector<std::string> list;
  for (nrv::edge e : g.edges())
    list.push_back(label(g, g.source(e)) + " -> " + label(g, g.target(e)));
  std::sort(list.begin(), list.end());
  return list;
}

}  // namespace importtest
