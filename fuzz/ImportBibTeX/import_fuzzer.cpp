// Fuzz target: runs the whole BibTeX import on a fresh in-memory graph (first byte: the mode,
// the rest: the .bib file) and checks that nodes, edges and properties fit the mode.
#include <cmath>
#include <exception>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "fuzzcheck.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/property.h"
#include "norvane/plugin/algorithm.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/error.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/pluginloader.h"
#include "norvane/plugin/progress.h"
#include "norvane/plugin/stringcollection.h"

namespace {

// Initialization silences stdout, sets up one scratch file, loads the plug-ins and registers a
// line layout if no other is there. Each input is then written to that file and imported through a
// new plug-in object, with error output caught in a string. checkGraph reads the finished graph:
// it sorts nodes into authors and publications by this texture, then tests the edges against that
// sorting. The mode number links the two halves, as it selects both the import choice and the
// rules checked.
const char kTexture[] = ":/bibtex/author.png";

// Points to a static in LLVMFuzzerInitialize, which must run first; nothing here deletes it. Each
// input reuses the file.
zbfuzz::ScratchFile* scratch = nullptr;

// Stands in for the host's layout where the build has none, so that the modes that lay out can
// still be fuzzed: puts every node on a line.
class LineLayout : public nrv::LayoutAlgorithm {
 public:
  explicit LineLayout(const nrv::PluginContext* c) : nrv::LayoutAlgorithm(c) {}
  // LLVMFuzzerInitialize looks for a layout by this same string, so the two have to change
  // together.
  std::string name() const override { return "FM^3 (OGDF)"; }
  std::string author() const override { return "fuzz"; }
  std::string date() const override { return ""; }
  std::string info() const override { return "stand-in"; }
  std::string release() const override { return "0"; }
  bool run() override {
    for (nrv::node n : graph->nodes())
      result->setNodeValue(n, nrv::Coord(static_cast<float>(n.id), 0, 0));
    return true;
  }
};

struct LineLayoutFactory : nrv::FactoryInterface {
  nrv::Plugin* createPluginObject(nrv::PluginContext* c) override { return new LineLayout(c); }
};

// Asks existProperty first, so that a check never requests a property that is absent. Null means
// missing or of another type.
template <class P>
P* existing(nrv::Graph& g, const std::string& name) {
  return g.existProperty(name) ? dynamic_cast<P*>(g.getProperty(name)) : nullptr;
}

// `mode` is the index of the import choice: 0 authors, 1 authors and publications, 2 publications.
// Several checks compare two conditions with ==, so they demand a property in the modes that need
// it and its absence in the others.
void checkGraph(nrv::Graph& g, unsigned mode, bool reportedError) {
  auto* texture = existing<nrv::StringProperty>(g, "viewTexture");
  auto* labelPos = existing<nrv::IntegerProperty>(g, "viewLabelPosition");
  auto* label = existing<nrv::StringProperty>(g, "viewLabel");
  auto* shape = existing<nrv::IntegerProperty>(g, "viewShape");
  auto* color = existing<nrv::ColorProperty>(g, "viewColor");
  auto* year = existing<nrv::IntegerProperty>(g, "year");
  ZB_FUZZ_CHECK(texture && labelPos && label && shape && color && year, "view properties");
  auto* name = existing<nrv::StringProperty>(g, "name");
  auto* fromKevra = existing<nrv::BooleanProperty>(g, "from Kevra");
  auto* authors = existing<nrv::StringVectorProperty>(g, "authors");
  auto* kevraAuthors = existing<nrv::IntegerVectorProperty>(g, "Kevra authors");
  auto* layout = existing<nrv::LayoutProperty>(g, "viewLayout");
  auto* team = existing<nrv::StringProperty>(g, "Kevra team");
  std::set<std::string> keys;

  ZB_FUZZ_CHECK((mode != 2) == (layout != nullptr), "viewLayout only after a layout");
  ZB_FUZZ_CHECK((mode != 2) == (fromKevra != nullptr), "from Kevra in modes 0 and 1");
  ZB_FUZZ_CHECK(mode == 0 ? !g.existProperty("authors") : authors != nullptr, "authors");
  if (mode == 0) ZB_FUZZ_CHECK(!g.existProperty("Kevra authors"), "Kevra authors in mode 0");
  if (mode != 0 && !reportedError) {
    // Kept only when some publication received a position.
    if (kevraAuthors) ZB_FUZZ_CHECK(kevraAuthors->numberOfNonDefaultValuatedNodes() > 0, "kept");
  }

  // Indexed by node id and filled by the node loop; the edge loop reads it, so it has to come
  // second.
  std::vector<char> isAuthor(g.nodeIdBound(), 0);
  for (nrv::node n : g.nodes()) {
    ZB_FUZZ_CHECK(shape->getNodeValue(n) == 4, "viewShape");
    bool author = texture->getNodeValue(n) == kTexture;
    isAuthor[n.id] = author;
    if (author) {
      ZB_FUZZ_CHECK(mode != 2, "author node in mode 2");
      ZB_FUZZ_CHECK(labelPos->getNodeValue(n) == 2, "author viewLabelPosition");
      ZB_FUZZ_CHECK(label->getNodeValue(n) == name->getNodeValue(n), "author label is its name");
      // Braces group letters; a name shows the letters only.
      ZB_FUZZ_CHECK(name->getNodeValue(n).find_first_of("{}") == std::string::npos,
                    "brace in a display name");
      bool member = fromKevra->getNodeValue(n);
      // Tested both ways: a member must have the colour, and no other author may have it.
      ZB_FUZZ_CHECK(member == (color->getNodeValue(n) == nrv::Color::Aquamarine),
                    "laboratory colour");
      if (team && !team->nodeValueIsDefault(n)) ZB_FUZZ_CHECK(member, "team of a non-member");
    } else {
      ZB_FUZZ_CHECK(mode != 0, "publication node in mode 0");
      ZB_FUZZ_CHECK(labelPos->nodeValueIsDefault(n), "publication viewLabelPosition");
      ZB_FUZZ_CHECK(!label->getNodeValue(n).empty(), "publication without its key");
      ZB_FUZZ_CHECK(keys.insert(label->getNodeValue(n)).second, "two publications of one key");
      ZB_FUZZ_CHECK(color->getNodeValue(n) == nrv::Color::Beige, "publication colour");
      if (kevraAuthors) {
        const auto& pos = kevraAuthors->getNodeValue(n);
        const auto& names = authors->getNodeValue(n);
        for (size_t k = 0; k < pos.size(); ++k) {
          // With three names, positions 0, 2 pass, 0, 3 fail here and 2, 0 fail the next check.
          // The sign is tested before the cast.
          ZB_FUZZ_CHECK(pos[k] >= 0 && static_cast<size_t>(pos[k]) < names.size(), "position");
          if (k > 0) ZB_FUZZ_CHECK(pos[k] > pos[k - 1], "positions increase");
        }
      }
    }
    if (layout) {
      auto c = layout->getNodeValue(n);
      ZB_FUZZ_CHECK(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z), "position");
    }
  }
  for (nrv::edge e : g.edges()) {
    nrv::node s = g.source(e), t = g.target(e);
    ZB_FUZZ_CHECK(mode != 2, "edge in mode 2");
    ZB_FUZZ_CHECK(isAuthor[s.id], "edge from a publication");
    if (mode == 1) {
      ZB_FUZZ_CHECK(!isAuthor[t.id], "author-to-author edge in mode 1");
      ZB_FUZZ_CHECK(year->getEdgeValue(e) == year->getNodeValue(t), "edge year");
    } else {
      ZB_FUZZ_CHECK(isAuthor[t.id], "co-author edge to a publication");
      auto* key = existing<nrv::StringProperty>(g, "key");
      ZB_FUZZ_CHECK(key && !key->getEdgeValue(e).empty(), "co-author edge without key");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zbfuzz::silenceStdout();
  static zbfuzz::ScratchFile file;
  scratch = &file;
  // A plug-in that fails to load is only reported here; if it was the import itself, the module
  // check on the first non-empty input stops the run.
  for (const auto& failure : nrv::loadPlugins(ZB_PLUGIN_DIR))
    std::fprintf(stderr, "cannot load %s: %s\n", failure.file.c_str(), failure.message.c_str());
  if (!nrv::PluginLister::instance()->pluginExists("FM^3 (OGDF)")) {
    static LineLayoutFactory factory;
    nrv::PluginLister::registerPlugin(&factory);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no mode, and size - 1 below would wrap around.
  if (size == 0) return 0;
  // A first byte of 65, for example, gives 65 % 3 = 2, the publications mode.
  unsigned mode = data[0] % 3;
  const std::string& path = scratch->write(data + 1, size - 1);

  nrv::Graph graph;
  nrv::DataSet dataSet;
  dataSet.set<std::string>("file::filename", path);
  nrv::StringCollection modes("Authors;Authors & Publications;Publications");
  modes.setCurrent(mode);
  dataSet.set("Nodes to import", modes);
  nrv::PluginProgress progress;
  nrv::AlgorithmContext context;
  context.graph = &graph;
  context.dataSet = &dataSet;
  context.pluginProgress = &progress;

  // Declared after the graph, data set, progress and context, so it is destroyed before the
  // objects it was given.
  std::unique_ptr<nrv::Plugin> plugin(
      nrv::PluginLister::instance()->getPluginObject("BibTeX", &context));
  auto* module = dynamic_cast<nrv::ImportModule*>(plugin.get());
  ZB_FUZZ_CHECK(module != nullptr, "no BibTeX import module");

  std::ostringstream errors;
  nrv::setErrorStream(&errors);
  bool result = false;
  try {
    result = module->importGraph();
  } catch (const std::exception& e) {
    ZB_FUZZ_CHECK(false, std::string("exception left the import: ") + e.what());
  } catch (...) {
    ZB_FUZZ_CHECK(false, "exception left the import");
  }
  // `errors` is local, so the stream must be unset before it goes out of scope.
  nrv::setErrorStream(nullptr);
  ZB_FUZZ_CHECK(result, "import failed: " + progress.getError());
  std::string err = errors.str();
  // rfind with position 0 is a prefix test: error output is allowed, but it must start with the
  // parser's message.
  if (!err.empty())
    ZB_FUZZ_CHECK(err.rfind("BibTeX file parsing error: ", 0) == 0, "error stream: " + err);
  checkGraph(graph, mode, !err.empty());
  return 0;
}
