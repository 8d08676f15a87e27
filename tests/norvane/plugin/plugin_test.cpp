// The plug-in registry and loader, data sets, choice lists, progress and the error stream.
#include <gtest/gtest.h>

#include <sstream>

#include "norvane/graph/graph.h"
#include "norvane/plugin/algorithm.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/error.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/pluginloader.h"
#include "norvane/plugin/progress.h"

namespace nrv {
namespace {

// Places node k at (k, 2k); fails when the data set holds "fail"; asks to be cancelled when it
// holds "cancel", after writing.
class DiagonalLayout : public LayoutAlgorithm {
 public:
  explicit DiagonalLayout(const PluginContext* c) : LayoutAlgorithm(c) {}
  std::string name() const override { return "Test diagonal"; }
  std::string author() const override { return "Tests"; }
  std::string date() const override { return "01/01/2026"; }
  std::string info() const override { return "Diagonal placement"; }
  std::string release() const override { return "1"; }
  // Writes all positions before looking at the data set, so both failure cases leave a filled
  // result behind that the host has to discard.
  bool run() override {
    float k = 0;
    for (node n : graph->nodes()) result->setNodeValue(n, Coord(k, 2 * k)), ++k;
    // Cancels but still goes on to return true, so the host has to look at the progress state as
    // well as the return value.
    if (dataSet->exists("cancel")) pluginProgress->cancel();
    // Only the presence of the key counts, not its value.
    if (dataSet->exists("fail")) {
      pluginProgress->setError("diagonal refused");
      return false;
    }
    return true;
  }
};
// Puts the class into the registry under its name(), where the tests below look it up as "Test
// diagonal".
NRV_PLUGIN(DiagonalLayout)

TEST(PluginLoaderTest, ReportsBadLibrariesAndLoadsTheRest) {
  // One call gives both kinds of failure: a file that cannot be loaded, and one that loads but
  // registers nothing. Neither keeps the remaining libraries from loading.
  std::vector<PluginLoadFailure> failures = loadPlugins(NORVANE_TEST_PLUGIN_DIR);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].file, std::string(NORVANE_TEST_PLUGIN_DIR) + "/broken.so");
  EXPECT_FALSE(failures[0].message.empty());
  EXPECT_EQ(failures[1].file, std::string(NORVANE_TEST_PLUGIN_DIR) + "/noplugin.so");
  EXPECT_EQ(failures[1].message, "registers no plug-in");

  PluginLister* lister = PluginLister::instance();
  ASSERT_TRUE(lister->pluginExists("Test import"));
  EXPECT_TRUE(lister->pluginExists("Test grid"));
  // A layout that does not come from the test folder must still be there after the loading.
  EXPECT_TRUE(lister->pluginExists("FM^3 (OGDF)"));
  const Plugin& info = lister->pluginInformation("Test import");
  EXPECT_EQ(info.category(), "Import");
  EXPECT_EQ(info.icon(), ":/norvane/gui/icons/32/plugin_import_export.png");
  // The cast to a reference throws when the plug-in is of another type, which also fails the test.
  EXPECT_EQ(dynamic_cast<const ImportModule&>(info).getGroup(), "Import");
  EXPECT_EQ(info.major(), "2");
  EXPECT_EQ(info.minor(), "3");
  EXPECT_EQ(info.norvaneMajor(), "4");
  EXPECT_EQ(info.norvaneMinor(), "9");
  ASSERT_EQ(info.getParameters().size(), 5u);
  EXPECT_EQ(info.getParameters()[1].name, "Outcome");
  EXPECT_EQ(info.getParameters()[1].typeName, "StringCollection");
  // For a StringCollection the default value holds the whole list of choices, separated by
  // semicolons.
  EXPECT_EQ(info.getParameters()[1].defaultValue, "ok;warn;fail;throw");
  EXPECT_TRUE(info.getParameters()[1].mandatory);
  EXPECT_FALSE(info.getParameters()[2].mandatory);

  // The plug-in sees this process's registry and graph types.
  Graph g;
  DataSet data;
  data.set("file::filename", std::string("x"));
  PluginProgress progress;
  AlgorithmContext context(&g, &data, &progress);
  // getPluginObject hands over a new object that the caller owns. It keeps pointers to the graph,
  // data and progress above, which therefore have to outlive it.
  std::unique_ptr<Plugin> p(lister->getPluginObject("Test import", &context));
  // The cast works only if the library and this program agree on the type's run-time information,
  // so it also checks how the library was linked.
  auto* module = dynamic_cast<ImportModule*>(p.get());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->graph, &g);
  EXPECT_TRUE(module->importGraph());
  EXPECT_EQ(g.numberOfNodes(), 3u);
  EXPECT_NE(g.getProperty<BooleanProperty>("from Kevra"), nullptr);

  // Loading again skips what is loaded; only the broken file is reported again.
  auto again = loadPlugins(NORVANE_TEST_PLUGIN_DIR);
  // The library without a plug-in did load the first time, so it now counts as loaded and is
  // skipped.
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].file, failures[0].file);
  // An empty optional means no failure, and asking for a library that is already loaded is not
  // one.
  EXPECT_FALSE(loadPlugin(std::string(NORVANE_TEST_PLUGIN_DIR) + "/testimport.so").has_value());
}

// An unreadable folder comes back as a failure that names the folder, not as an exception or an
// empty list that would look like success.
TEST(PluginLoaderTest, MissingFolderIsOneFailure) {
  auto failures = loadPlugins("/nonexistent/plugins");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].file, "/nonexistent/plugins");
  const std::optional<PluginLoadFailure> missing = loadPlugin("/nonexistent/x.so");
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->message, "");
}

TEST(PluginListerTest, SecondFactoryOfANameIsRefused) {
  std::ostringstream errors;
  setErrorStream(&errors);
  // A different factory making the same plug-in, so the clash is found by the name of the plug-in
  // and not by the factory's address.
  struct Again : FactoryInterface {
    Plugin* createPluginObject(PluginContext* c) override { return new DiagonalLayout(c); }
  } again;
  PluginLister::registerPlugin(&again);
  // Has to be reset before errors goes out of scope, or later messages would be written to a
  // destroyed stream.
  setErrorStream(nullptr);
  EXPECT_EQ(errors.str(),
            "a plug-in named \"Test diagonal\" is already registered; the second is ignored\n");
  // The two lookups treat an unknown name differently: creating gives null, while asking for
  // information throws, as it returns a reference.
  EXPECT_EQ(PluginLister::instance()->getPluginObject("nothing", nullptr), nullptr);
  EXPECT_THROW(PluginLister::instance()->pluginInformation("nothing"), std::out_of_range);
}

TEST(PluginTest, NullContextLeavesMembersNull) {
  DiagonalLayout layout(nullptr);
  EXPECT_EQ(layout.graph, nullptr);
  EXPECT_EQ(layout.category(), "Layout");
  // A bare PluginContext carries no graph or data set, so an algorithm built from it has null
  // members just as with no context.
  PluginContext plain;
  DiagonalLayout other(&plain);
  EXPECT_EQ(other.dataSet, nullptr);
}

TEST(ApplyPropertyAlgorithmTest, RunsIntoTheTargetOnlyOnSuccess) {
  Graph g;
  std::vector<node> n;
  g.addNodes(3, n);
  LayoutProperty* layout = g.getProperty<LayoutProperty>("viewLayout");
  // A marker the diagonal would overwrite, as it puts the first node at (0, 0).
  layout->setNodeValue(n[0], Coord(7, 7));
  std::string error;

  DataSet fail;
  fail.set("fail", true);
  PluginProgress progress;
  EXPECT_FALSE(g.applyPropertyAlgorithm("Test diagonal", layout, error, &progress, &fail));
  EXPECT_EQ(error, "diagonal refused");
  EXPECT_EQ(layout->getNodeValue(n[0]), Coord(7, 7));

  DataSet cancel;
  cancel.set("cancel", true);
  PluginProgress cancelled;
  EXPECT_FALSE(g.applyPropertyAlgorithm("Test diagonal", layout, error, &cancelled, &cancel));
  EXPECT_EQ(error, "\"Test diagonal\" was cancelled");
  // Although run() returned true, its result was dropped: node 2 would otherwise be at (2, 4).
  EXPECT_EQ(layout->getNodeValue(n[2]), Coord());

  // Runs without progress or data set from the caller, yet run() uses both, so the host has to
  // supply its own.
  EXPECT_TRUE(g.applyPropertyAlgorithm("Test diagonal", layout, error));
  EXPECT_EQ(layout->getNodeValue(n[0]), Coord(0, 0));
  EXPECT_EQ(layout->getNodeValue(n[2]), Coord(2, 4));

  EXPECT_FALSE(g.applyPropertyAlgorithm("No such layout", layout, error));
  EXPECT_EQ(error, "no algorithm named \"No such layout\"");
  // The property's type is checked against what the algorithm writes, and the message names both
  // types.
  EXPECT_FALSE(
      g.applyPropertyAlgorithm("Test diagonal", g.getProperty<IntegerProperty>("x"), error));
  EXPECT_EQ(error, "\"Test diagonal\" writes a layout, not a int");
  // The target has to belong to the graph the algorithm runs on; a property of the right type from
  // another graph is refused.
  Graph other;
  EXPECT_FALSE(g.applyPropertyAlgorithm("Test diagonal",
                                        other.getProperty<LayoutProperty>("viewLayout"), error));
}

TEST(DataSetTest, GetFillsOnlyWhenPresentWithThatType) {
  DataSet d;
  std::string s = "untouched";
  EXPECT_FALSE(d.get("file::filename", s));
  EXPECT_EQ(s, "untouched");
  // The literal is stored as a std::string, or the get below would not find that type.
  d.set("file::filename", "a.bib");
  EXPECT_TRUE(d.get("file::filename", s));
  EXPECT_EQ(s, "a.bib");
  int i = 5;
  // The key exists but holds a string. A wrong type counts as absent: there is no conversion, and
  // i keeps its value.
  EXPECT_FALSE(d.get("file::filename", i));
  EXPECT_EQ(i, 5);
  d.set("Nodes to import", StringCollection("Authors;Authors & Publications;Publications"));
  StringCollection c;
  EXPECT_TRUE(d.get("Nodes to import", c));
  EXPECT_EQ(c.size(), 3u);
  // Keys come in sorted order, not in the order they were set; the capital N sorts before the
  // small f.
  EXPECT_EQ(d.getKeys(), (std::vector<std::string>{"Nodes to import", "file::filename"}));
}

TEST(StringCollectionTest, ChoicesAndCurrentEntry) {
  StringCollection c("Authors;Authors & Publications;Publications");
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c.at(1), "Authors & Publications");
  EXPECT_EQ(c.getCurrent(), 0u);
  EXPECT_TRUE(c.setCurrent("Publications"));
  EXPECT_EQ(c.getCurrent(), 2u);
  // Entries are matched with their case. A failed choice, here or by an index past the end, leaves
  // the current entry as it was.
  EXPECT_FALSE(c.setCurrent("publications"));
  EXPECT_FALSE(c.setCurrent(3u));
  EXPECT_EQ(c.getCurrent(), 2u);
  EXPECT_TRUE(c.setCurrent(1u));
  EXPECT_EQ(c.getCurrentString(), "Authors & Publications");
  // An empty entry between two separators counts, so the indexes of later entries do not shift.
  EXPECT_EQ(StringCollection("a;;b").size(), 3u);
  EXPECT_EQ(StringCollection().getCurrentString(), "");
}

TEST(ProgressTest, ErrorStateAndStream) {
  PluginProgress p;
  EXPECT_EQ(p.progress(1, 10), ProgressState::Continue);
  p.setError("Filename is empty.");
  EXPECT_EQ(p.getError(), "Filename is empty.");
  p.stop();
  EXPECT_EQ(p.progress(2, 10), ProgressState::Stop);
  // A cancel after a stop takes over as the state.
  p.cancel();
  EXPECT_EQ(p.state(), ProgressState::Cancel);

  std::ostringstream captured;
  setErrorStream(&captured);
  error() << "BibTeX file parsing error: x" << std::endl;
  setErrorStream(nullptr);
  EXPECT_EQ(captured.str(), "BibTeX file parsing error: x\n");
  // Setting a null stream brings back std::cerr; comparing addresses shows it is that very stream.
  EXPECT_EQ(&error(), &std::cerr);
}

}  // namespace
}  // namespace nrv
