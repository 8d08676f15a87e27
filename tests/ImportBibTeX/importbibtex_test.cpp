// Tests of the BibTeX module run in this process: metadata, refusals, and whole imports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "import_test_support.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "scratchdir.h"

namespace {

using namespace importtest;
using Strings = std::vector<std::string>;
using nrv::node;

// Checks the BibTeX module from its metadata to the graph it builds, by importing fixture files
// and files written on the spot. Tests call runImport, or runImportInto when they need a prepared
// graph or further parameters, then read nodes by label and compare properties, edge lists and
// error text. expectPublications and expectAuthors hold the expected content of basic.bib, so the
// tests of the separate modes share them. Two progress classes, one recording and one cancelling,
// watch or stop a run. Expected edges go through sorted because edgeList returns its lines in that
// order.
Strings sorted(Strings list) {
  std::sort(list.begin(), list.end());
  return list;
}

// Built without a context, the module has no graph but must still describe itself, so its metadata
// and parameters may not depend on a run.
TEST(ImportBibTeXTest, ModuleWithNullContextListsMetadataAndParameters) {
  loadPluginsOnce();
  std::unique_ptr<nrv::Plugin> plugin(
      nrv::PluginLister::instance()->getPluginObject("BibTeX", nullptr));
  auto* module = dynamic_cast<nrv::ImportModule*>(plugin.get());
  // Asserted before the first use: the cast gives null both for a missing plug-in and for one that
  // is not an importer.
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->graph, nullptr);
  EXPECT_EQ(module->name(), "BibTeX");
  EXPECT_EQ(module->group(), "File");
  EXPECT_EQ(module->date(), "09/01/2014");
  EXPECT_EQ(module->info(), "Import a new graph from BibTeX(.bib) formatted file");
  EXPECT_EQ(module->release(), "1.1");
  EXPECT_EQ(module->norvaneRelease(), "4.9.0");
  EXPECT_FALSE(module->author().empty());
  EXPECT_EQ(module->fileExtensions(), std::list<std::string>{"bib"});
  EXPECT_EQ(module->icon(), ":/norvane/gui/icons/32/plugin_import_export.png");
  EXPECT_EQ(module->category(), "Import");
  EXPECT_EQ(module->getGroup(), "Import");

  const auto& params = module->getParameters();
  // The count is asserted, not just expected, because the loop below indexes params by the
  // position of each row. The order of the parameters is checked in this way too.
  ASSERT_EQ(params.size(), 9u);
  struct Row {
    const char *name, *typeName, *defaultValue;
    bool mandatory;
  };
  // The default of a collection is its whole list of choices joined by semicolons, while the help
  // text checked below shows just the first, Authors, as the default.
  const Row rows[] = {
      {"file::filename", "string", "", true},
      {"Nodes to import", "StringCollection", "Authors;Authors & Publications;Publications", true},
      {"Author identity", "StringCollection", "Initials and last name;Full first names", false},
      {"author thesaurus::filename", "string", "", false},
      {"Inherit crossref fields", "bool", "false", false},
      {"threads", "unsigned int", "0", false},
      {"more files", "string list", "", false},
      {"lay out", "bool", "true", false},
      {"fields", "string list", "", false},
  };
  for (size_t k = 0; k < std::size(rows); ++k) {
    SCOPED_TRACE(rows[k].name);
    EXPECT_EQ(params[k].name, rows[k].name);
    EXPECT_EQ(params[k].typeName, rows[k].typeName);
    EXPECT_EQ(params[k].defaultValue, rows[k].defaultValue);
    EXPECT_EQ(params[k].mandatory, rows[k].mandatory);
  }
  EXPECT_NE(params[0].help.find("<tr><td><b>type</b></td><td>pathname</td></tr></table>"
                                "<p class=\"help\">This parameter indicates the pathname of the "
                                "file(.bib) to import.</p>"),
            std::string::npos);
  for (const char* piece :
       {"<td><b>type</b></td><td>String Collection</td>", "<td><b>default</b></td><td>Authors</td>",
        "Authors <i>(Create nodes for authors only, publications are represented as edges "
        "between authors)</i><br>Authors and Publications <i>(Create nodes for both authors "
        "and publications)</i><br>Publications <i>(Create nodes for publications only)</i>",
        "<p class=\"help\">The type of nodes to create</p>"}) {
    SCOPED_TRACE(piece);
    EXPECT_NE(params[1].help.find(piece), std::string::npos);
  }
  // The help texts share the host's one-line style sheet.
  for (const auto& p : params) {
    EXPECT_EQ(p.help.find('\n'), std::string::npos);
    EXPECT_NE(p.help.find(".body { font-family: \"Segoe UI\", Candara, \"Bitstream Vera Sans\", "
                          "\"DejaVu Sans\", \"Bitstream Vera Sans\", \"Trebuchet MS\", Verdana, "
                          "\"Verdana Ref\", sans-serif; }    .paramtable { width: 100%; border: "
                          "0px; border-bottom: 1px solid #C9C9C9; padding: 5px; }    .help { "
                          "font-style: italic; font-size: 90%; }"),
              std::string::npos);
  }
  // Without a data set there is no file name; without a progress object nothing can be said.
  EXPECT_FALSE(module->importGraph());
}

// An empty name, a missing file and a folder are turned down in each mode with no property left
// behind. The error stream stays empty as well: a refusal goes to the progress object, while
// faults inside a file that could be opened go to the stream.
TEST(ImportBibTeXTest, RefusesWithoutTouchingTheGraph) {
  struct Case {
    std::string path;
    std::string error;
  };
  const std::string missing = fixture("valid/no-such-file.bib");
  const std::string folder = fixture("valid");
  const Case cases[] = {
      {"", "Filename is empty."},
      {missing, "Cannot open file: " + missing},
      {folder, "Cannot open file: " + folder},
  };
  for (const Case& c : cases) {
    for (const char* mode : kModes) {
      SCOPED_TRACE(c.path + " / " + mode);
      ImportRun run = runImport(c.path, mode);
      EXPECT_FALSE(run.result);
      EXPECT_EQ(run.progressError, c.error);
      EXPECT_EQ(run.graph->numberOfNodes(), 0u);
      EXPECT_TRUE(run.graph->getPropertyNames().empty());
      EXPECT_EQ(run.errorStream, "");
    }
  }
}

// The graph holds a text property where the import wants an integer one. Afterwards year must
// still be the sole property, so a refused import may not leave others it had begun to make.
TEST(ImportBibTeXTest, RefusesAPropertyOfAnotherKind) {
  ImportRun run;
  run.graph->getProperty<nrv::StringProperty>("year");
  runImportInto(run, fixture("valid/basic.bib"), "Publications");
  EXPECT_FALSE(run.result);
  EXPECT_EQ(run.progressError, "Property \"year\" already exists with another kind.");
  EXPECT_EQ(run.graph->getPropertyNames(), Strings{"year"});
  EXPECT_EQ(run.graph->numberOfNodes(), 0u);
}

// Every property an import makes, met beforehand with another kind: the import's own ones are
// refused with the graph untouched, and a field's is left alone while the rest is imported.
TEST(ImportBibTeXTest, MeetsEachPropertyItMakesWithAnotherKind) {
  const std::string path = fixture("valid/basic.bib");
  for (const char* mode : kModes) {
    // A plain import supplies the names to try, so a property added to the importer later is
    // covered without a list to keep up here.
    const ImportRun first = runImport(path, mode);
    ASSERT_TRUE(first.result) << first.progressError;
    std::size_t refused = 0;
    for (const std::string& name : first.graph->getPropertyNames()) {
      SCOPED_TRACE(std::string(mode) + ": " + name);
      ImportRun run;
      // One name at a time is occupied, in a graph of its own, so a refusal can be traced to that
      // name and its message compared exactly.
      run.graph->getProperty<nrv::DoubleProperty>(name);
      runImportInto(run, path, mode);
      // Either outcome is accepted for a given name. The count of refusals, compared with a
      // minimum after the loop, keeps the test from passing when nothing is refused.
      if (!run.result) {
        ++refused;
        EXPECT_EQ(run.progressError, "Property \"" + name + "\" already exists with another kind.");
        EXPECT_EQ(run.graph->getPropertyNames(), Strings{name});
        EXPECT_EQ(run.graph->numberOfNodes(), 0u);
      } else {
        EXPECT_EQ(run.graph->numberOfNodes(), first.graph->numberOfNodes());
        EXPECT_EQ(run.graph->getProperty(name)->getTypename(), "double");
      }
    }
    // The graph's identity and view properties at least.
    EXPECT_GE(refused, 8u) << mode;
  }
}

// The publications of basic.bib, as every mode with publication nodes stores them.
void expectPublications(nrv::Graph& g) {
  using S = nrv::StringProperty;
  using I = nrv::IntegerProperty;
  using V = nrv::StringVectorProperty;
  // A publication is labelled with its key, which is why only can find it by that key.
  const node doe = only(g, "doe2014");
  EXPECT_EQ(nodeValue<S>(g, "key", doe), "doe2014");
  EXPECT_EQ(nodeValue<S>(g, "type", doe), "article");
  EXPECT_EQ(nodeValue<I>(g, "year", doe), 2014);
  EXPECT_EQ(nodeValue<S>(g, "title", doe), "On Graphs");
  EXPECT_EQ(nodeValue<I>(g, "volume", doe), 12);
  EXPECT_EQ(nodeValue<S>(g, "publisher", doe), "Norvane Press");
  // The file's own @string jan, although read later, replaces the month macro.
  EXPECT_EQ(nodeValue<S>(g, "month", doe), "Janvier");
  EXPECT_EQ(nodeValue<V>(g, "authors", doe), (Strings{"John Doe", "Richard Roe"}));
  EXPECT_EQ(nodeValue<nrv::ColorProperty>(g, "viewColor", doe), nrv::Color::Beige);

  // Keys differ in case only: another publication. Its braced volume does not fit the
  // integer property made for the first entry's bare number.
  const node book = only(g, "Doe2014");
  EXPECT_EQ(nodeValue<S>(g, "type", book), "book");
  EXPECT_EQ(nodeValue<I>(g, "year", book), 2015);
  EXPECT_TRUE(g.getProperty("volume")->nodeValueIsDefault(book));
  EXPECT_EQ(nodeValue<V>(g, "authors", book), (Strings{"John Doe", "J. Doe", "John Paul Doe"}));

  const node tr = only(g, "tr1");
  EXPECT_EQ(nodeValue<S>(g, "type", tr), "techreport");
  EXPECT_EQ(nodeValue<S>(g, "type (field)", tr), "Memo");
  EXPECT_EQ(nodeValue<S>(g, "title", tr), "Caf\xC3\xA9 cr\xC3\xA8me");
  EXPECT_EQ(nodeValue<S>(g, "number", tr), "7");
  EXPECT_EQ(nodeValue<V>(g, "authors", tr), (Strings{"Ludo van Berkel", "Ludo Berkel", "Orlo"}));

  const node nodate = only(g, "nodate");
  // An entry without a year reads as 0, so 0 means that no year was found.
  EXPECT_EQ(nodeValue<I>(g, "year", nodate), 0);
  EXPECT_EQ(nodeValue<S>(g, "note", nodate), "no year");
  // The list keeps each mention, repeats included, and even the leftover "al. et". expectAuthors
  // in turn wants one node for the three mentions of Dupré and none for "al. et".
  EXPECT_EQ(nodeValue<V>(g, "authors", nodate),
            (Strings{"Jean Dupr\xC3\xA9", "Jean Dupre", "Jean Dupr\xC3\xA9", "al. et"}));

  const node noauthor = only(g, "noauthor");
  EXPECT_EQ(nodeValue<I>(g, "year", noauthor), 2001);
  EXPECT_EQ(nodeValue<S>(g, "month", noauthor), "February");
  EXPECT_EQ(nodeValue<V>(g, "authors", noauthor), Strings{});

  const node twice = only(g, "twice");
  // Ann Smith is named twice and stays twice in the list; where authors are nodes too, this gives
  // her two edges to the entry.
  EXPECT_EQ(nodeValue<V>(g, "authors", twice), (Strings{"Ann Smith", "Bob Jones", "Ann Smith"}));
  // The braced number of tr1 came first: this bare one does not fit the text property.
  EXPECT_TRUE(g.getProperty("number")->nodeValueIsDefault(twice));
  EXPECT_TRUE(labelled(g, "Someone Else").empty());
}

// The authors of basic.bib: one node per identity key, named as first met. The von word is
// part of the key, so Ludo van Berkel and Ludo Berkel are two.
void expectAuthors(nrv::Graph& g) {
  // Looking the names up through only makes each one fail if no node, or more than one, carries it
  // as a label.
  for (const char* name : {"John Doe", "Richard Roe", "John Paul Doe", "Ludo van Berkel",
                           "Ludo Berkel", "Orlo", "Ann Smith", "Bob Jones", "Jean Dupr\xC3\xA9"}) {
    SCOPED_TRACE(name);
    const node n = only(g, name);
    EXPECT_EQ(nodeValue<nrv::StringProperty>(g, "name", n), name);
    EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "viewLabelPosition", n), 2);
    EXPECT_EQ(nodeValue<nrv::StringProperty>(g, "viewTexture", n), ":/bibtex/author.png");
    EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "viewShape", n), 4);
    EXPECT_FALSE(nodeValue<nrv::BooleanProperty>(g, "from Kevra", n));
  }
  // Dupré in UTF-8 and in Latin-1 meets Dupre.
  EXPECT_TRUE(labelled(g, "Jean Dupre").empty());
  // J. Doe has the initials and last name of John Doe, who was met first, so the two share a node
  // labelled John Doe. John Paul Doe has a second initial and keeps a node of his own.
  EXPECT_TRUE(labelled(g, "J. Doe").empty());
  EXPECT_TRUE(labelled(g, "al. et").empty());
}

// This mode runs no layout, so viewLayout is among the absent properties below, whereas the other
// two modes make it even for an empty file.
TEST(ImportBibTeXTest, PublicationsOnly) {
  ImportRun run = runImport(fixture("valid/basic.bib"), "Publications");
  nrv::Graph& g = *run.graph;
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.errorStream, "");
  // The module must not print; what it has to say goes to the host's streams or to the progress
  // object.
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(g.numberOfNodes(), 6u);
  EXPECT_EQ(g.numberOfEdges(), 0u);
  expectPublications(g);
  for (node n : g.nodes()) EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "viewShape", n), 4);
  // No author properties, no layout, and no laboratory properties without a note.
  for (const char* absent :
       {"name", "from Kevra", "Kevra team", "Kevra teams", "Kevra authors", "viewLayout"}) {
    SCOPED_TRACE(absent);
    EXPECT_FALSE(g.existProperty(absent));
  }
}

TEST(ImportBibTeXTest, AuthorsAndPublications) {
  ImportRun run = runImport(fixture("valid/basic.bib"), "Authors & Publications");
  nrv::Graph& g = *run.graph;
  EXPECT_TRUE(run.result) << run.progressError;
  EXPECT_EQ(run.errorStream, "");
  // Six publications and nine people, the repeated and abbreviated spellings having met already.
  EXPECT_EQ(g.numberOfNodes(), 6u + 9u);
  expectPublications(g);
  expectAuthors(g);
  const std::string dupre = "Jean Dupr\xC3\xA9";
  // Each mention of a person gives one edge, even a second mention in the same entry. The three
  // mentions of Dupré in nodate make three equal edges, and Doe2014, which lists John Doe and J.
  // Doe, gets two from John Doe.
  EXPECT_EQ(edgeList(g),
            sorted({"Orlo -> tr1", "Ann Smith -> twice", "Ann Smith -> twice", "Bob Jones -> twice",
                    dupre + " -> nodate", dupre + " -> nodate", dupre + " -> nodate",
                    "John Doe -> Doe2014", "John Doe -> Doe2014", "John Doe -> doe2014",
                    "John Paul Doe -> Doe2014", "Ludo van Berkel -> tr1", "Ludo Berkel -> tr1",
                    "Richard Roe -> doe2014"}));
  // An edge carries the year of its publication, which is its target: turning the edges round
  // would break this check as well as the list above.
  for (nrv::edge e : g.edges()) {
    EXPECT_EQ(edgeValue<nrv::IntegerProperty>(g, "year", e),
              nodeValue<nrv::IntegerProperty>(g, "year", g.target(e)));
  }
  EXPECT_TRUE(g.existProperty("from Kevra"));
  EXPECT_TRUE(g.existProperty("viewLayout"));
  for (const char* absent : {"Kevra team", "Kevra teams", "Kevra authors"}) {
    EXPECT_FALSE(g.existProperty(absent)) << absent;
  }
}

TEST(ImportBibTeXTest, AuthorsOnly) {
  ImportRun run = runImport(fixture("valid/basic.bib"), "Authors");
  nrv::Graph& g = *run.graph;
  EXPECT_TRUE(run.result) << run.progressError;
  EXPECT_EQ(g.numberOfNodes(), 9u);
  expectAuthors(g);
  const std::string dupre = "Jean Dupr\xC3\xA9";
  // Each pair of places in an author list gives one edge, from the earlier place to the later. The
  // entry twice lists Ann, Bob, Ann, so its pairs are Ann to Bob, Ann to Ann and Bob to Ann; a
  // loop arises when one person holds both places. In nodate "al. et" does not count, which leaves
  // three places for Dupré and so three loops.
  EXPECT_EQ(
      edgeList(g),
      sorted({"Ann Smith -> Ann Smith", "Ann Smith -> Bob Jones", "Bob Jones -> Ann Smith",
              dupre + " -> " + dupre, dupre + " -> " + dupre, dupre + " -> " + dupre,
              "John Doe -> John Doe", "John Doe -> John Paul Doe", "John Doe -> John Paul Doe",
              "John Doe -> Richard Roe", "Ludo van Berkel -> Ludo Berkel",
              "Ludo van Berkel -> Orlo", "Ludo Berkel -> Orlo"}));
  for (nrv::edge e : g.edges()) {
    const std::string key = edgeValue<nrv::StringProperty>(g, "key", e);
    if (key == "twice") {
      EXPECT_EQ(edgeValue<nrv::StringProperty>(g, "type", e), "misc");
      EXPECT_EQ(edgeValue<nrv::IntegerProperty>(g, "year", e), 2020);
    }
    // Five of the six keys may occur. The entry noauthor has no pair of authors, so no edge can
    // carry its key.
    EXPECT_TRUE(key == "doe2014" || key == "Doe2014" || key == "tr1" || key == "nodate" ||
                key == "twice")
        << key;
  }
  // Fields other than author and year leave no trace.
  for (const char* absent : {"title", "authors", "volume", "Kevra authors", "Kevra teams"}) {
    EXPECT_FALSE(g.existProperty(absent)) << absent;
  }
  // This mode keeps the team property even when no one has a team, unlike the mode with both kinds
  // of node, where the test above finds it absent.
  EXPECT_TRUE(g.existProperty("Kevra team"));
}

// Names are read before they are compared: TeX accents and Latin-1 meet UTF-8, braces go.
TEST(ImportBibTeXTest, SpellingsOfOnePersonMeet) {
  ImportRun run = runImport(fixture("valid/spellings.bib"), "Authors & Publications");
  nrv::Graph& g = *run.graph;
  EXPECT_TRUE(run.result) << run.progressError;
  EXPECT_EQ(run.errorStream, "");
  const node muller = only(g, "Hans M\xC3\xBCller");
  // The degree counts mentions, so three edges on one node show that three mentions met there,
  // however each was spelt.
  EXPECT_EQ(g.deg(muller), 3u);
  EXPECT_EQ(g.deg(only(g, "Anonymous")), 2u);
  // One last name against a first and a last name: two people of one label.
  EXPECT_EQ(labelled(g, "Xerox Corporation").size(), 2u);
  // Three publications and four people: Hans Müller, Anonymous and the two called Xerox
  // Corporation.
  EXPECT_EQ(g.numberOfNodes(), 3u + 4u);
  EXPECT_EQ(nodeValue<nrv::StringVectorProperty>(g, "authors", only(g, "latin1")),
            (Strings{"Hans M\xC3\xBCller", "Xerox Corporation", "Xerox Corporation"}));
}

// The import uses key, type, name and authors for itself, so a field with such a name is stored
// with " (field)" added. The entry type mastersthesis and the type field Thesis (M.S.) thus stand
// side by side, and the field called authors stays one unsplit text next to the list of names.
TEST(ImportBibTeXTest, FieldsNamedLikeTheImportsPropertiesGoBesideThem) {
  using S = nrv::StringProperty;
  for (const char* mode : {"Authors & Publications", "Publications"}) {
    SCOPED_TRACE(mode);
    ImportRun run = runImport(fixture("valid/own-names.bib"), mode);
    nrv::Graph& g = *run.graph;
    EXPECT_EQ(run.errorStream, "");
    const node n = only(g, "hale2019");
    EXPECT_EQ(nodeValue<S>(g, "key", n), "hale2019");
    EXPECT_EQ(nodeValue<S>(g, "type", n), "mastersthesis");
    EXPECT_EQ(nodeValue<S>(g, "key (field)", n), "Hale");
    EXPECT_EQ(nodeValue<S>(g, "type (field)", n), "Thesis (M.S.)");
    EXPECT_EQ(nodeValue<S>(g, "name (field)", n), "A name");
    EXPECT_EQ(nodeValue<S>(g, "authors (field)", n), "Owen Hale and others");
    EXPECT_EQ(nodeValue<nrv::StringVectorProperty>(g, "authors", n), Strings{"Owen Hale"});
  }
  ImportRun authors = runImport(fixture("valid/own-names.bib"), "Authors");
  EXPECT_EQ(nodeValue<S>(*authors.graph, "name", only(*authors.graph, "Owen Hale")), "Owen Hale");
  // With authors alone the other fields are not stored, so nothing competes for name and no
  // suffixed property appears.
  EXPECT_FALSE(authors.graph->existProperty("name (field)"));
}

TEST(ImportBibTeXTest, TheLayoutCanBeLeftOut) {
  for (const char* mode : {"Authors", "Authors & Publications"}) {
    for (bool layOut : {true, false}) {
      SCOPED_TRACE(std::string(mode) + (layOut ? " laid out" : " not laid out"));
      ImportRun run;
      runImportInto(run, fixture("valid/basic.bib"), mode, nullptr, {}, false,
                    [&](nrv::DataSet& data) { data.set("lay out", layOut); });
      EXPECT_TRUE(run.result) << run.progressError;
      auto* layout = dynamic_cast<nrv::LayoutProperty*>(run.graph->getProperty("viewLayout"));
      ASSERT_NE(layout, nullptr);
      // The property exists with or without a layout, so its presence proves nothing. Nodes placed
      // away from the default position show that the layout ran.
      EXPECT_EQ(layout->numberOfNonDefaultValuatedNodes() > 0, layOut);
    }
  }
}

// Records each step reported, under the comment it was reported with.
class RecordingProgress : public nrv::PluginProgress {
 public:
  struct Step {
    std::string comment;
    int step, maxStep;
  };
  nrv::ProgressState progress(int step, int maxStep) override {
    // The comment is copied at the time of the report, because it changes from one phase to the
    // next.
    steps.push_back({getComment(), step, maxStep});
    // The base class still gives the answer, so recording does not change how the run goes.
    return nrv::PluginProgress::progress(step, maxStep);
  }
  // The steps reported under `comment`, as "step/maxStep".
  Strings under(const std::string& comment) const {
    Strings found;
    for (const Step& s : steps)
      if (s.comment == comment)
        found.push_back(std::to_string(s.step) + "/" + std::to_string(s.maxStep));
    return found;
  }
  std::vector<Step> steps;
};

// Reading with one thread or with two must give the same sequence of reports, so the checks in the
// loop do not depend on the thread count.
TEST(ImportBibTeXTest, ProgressNamesReadingImportingAndLayingOut) {
  const std::string first = fixture("several/first.bib"), second = fixture("several/second.bib");
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    RecordingProgress progress;
    ImportRun run;
    runImportInto(run, first, "Authors & Publications", &progress, {}, false,
                  [&](nrv::DataSet& data) {
                    data.set("more files", Strings{second});
                    data.set("threads", static_cast<unsigned>(std::stoi(threads)));
                  });
    EXPECT_TRUE(run.result) << run.progressError;
    Strings comments;
    // Neighbouring reports with the same comment are folded into one, which leaves the order of
    // the phases. A phase that came back later would show up a second time.
    for (const auto& s : progress.steps)
      if (comments.empty() || comments.back() != s.comment) comments.push_back(s.comment);
    EXPECT_EQ(comments, (Strings{"Reading " + first, "Reading " + second, "Importing 3 entries",
                                 "Laying out"}));
    // The second file is reported once, as 1 of 2, its place among the files counted from zero.
    EXPECT_EQ(progress.under("Reading " + second), Strings{"1/2"});
    // One duplicate key: three entries are imported, in chunks of at most 64.
    const Strings importing = progress.under("Importing 3 entries");
    // The two ends are fixed, 0 of 3 at the start and 3 of 3 at the end; the number of reports
    // between them is left open.
    EXPECT_EQ(importing.front(), "0/3");
    EXPECT_EQ(importing.back(), "3/3");
  }
}

// A file without entries is a success: there are no nodes, yet the view properties are made as for
// any other import.
TEST(ImportBibTeXTest, EmptyFileIsLaidOutUnlessOnlyPublications) {
  for (const char* mode : kModes) {
    SCOPED_TRACE(mode);
    ImportRun run = runImport(fixture("valid/empty.bib"), mode);
    EXPECT_TRUE(run.result) << run.progressError;
    EXPECT_EQ(run.graph->numberOfNodes(), 0u);
    EXPECT_TRUE(run.graph->existProperty("viewShape"));
    EXPECT_EQ(run.graph->existProperty("viewLayout"), std::string(mode) != "Publications");
  }
}

// A progress object whose user cancels, giving `reason` (or none), during the step whose comment
// starts with `step`: at its first report, or as its last one is reported, too late for the
// layout to see it.
class CancellingProgress : public nrv::PluginProgress {
 public:
  CancellingProgress(std::string step, bool late, std::string reason)
      : step_(std::move(step)), late_(late), reason_(std::move(reason)) {}
  nrv::ProgressState progress(int step, int maxStep) override {
    // Reports pass through to the base class until the comment begins with step_ and, for a late
    // cancel, the step has reached its maximum. A prefix is enough because comments go on with a
    // path or a count, as in "Importing 3 entries".
    if (getComment().rfind(step_, 0) != 0 || (late_ && step < maxStep))
      return nrv::PluginProgress::progress(step, maxStep);
    // Without a reason the error is left alone, so the test can see the text the import puts there
    // itself.
    if (!reason_.empty()) setError(reason_);
    cancel();
    // Answering Continue lets the layout finish as if nothing had happened; the cancelled state is
    // then left for the import to find afterwards.
    return late_ ? nrv::ProgressState::Continue : nrv::ProgressState::Cancel;
  }

 private:
  std::string step_;
  bool late_;
  std::string reason_;
};

TEST(ImportBibTeXTest, ACancelledImportOrLayoutSaysWhy) {
  struct Case {
    const char* step;
    bool late;
    const char* reason;  // the progress object's own error
    const char* error;   // what the import leaves there
  };
  // A reason set by the progress object must survive. Without one the message tells which phase
  // was stopped, and the layout has two texts: one for a cancel it was told of, and one for a
  // cancel found after its last report.
  const Case cases[] = {
      {"Laying out", false, "", "the layout was cancelled"},
      {"Laying out", true, "", "\"FM^3 (OGDF)\" was cancelled"},
      {"Laying out", true, "stopped by the user", "stopped by the user"},
      {"Reading", false, "", "the import was cancelled"},
      {"Importing", false, "", "the import was cancelled"},
      {"Importing", false, "stopped by the user", "stopped by the user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.late ? " late " : " early ") + c.reason);
    CancellingProgress progress(c.step, c.late, c.reason);
    // The mode has to be one that lays out its graph: under Publications the first three cases
    // would never meet the comment they wait for.
    ImportRun run = runImport(fixture("valid/basic.bib"), "Authors", &progress);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.progressError, c.error);
  }
}

TEST(ImportBibTeXTest, LaboratoryNotes) {
  using IV = nrv::IntegerVectorProperty;
  using SV = nrv::StringVectorProperty;
  using Ints = std::vector<int>;
  for (const char* mode : kModes) {
    SCOPED_TRACE(mode);
    ImportRun run = runImport(fixture("valid/kevra.bib"), mode);
    nrv::Graph& g = *run.graph;
    EXPECT_EQ(run.errorStream, "");
    const bool publications = std::string(mode) != "Authors";
    const bool authors = std::string(mode) != "Publications";
    if (publications) {
      // Places in the author list count from zero, so 0 and 2 are the first and third authors of
      // k1. The teams are kept in a separate list.
      EXPECT_EQ(nodeValue<IV>(g, "Kevra authors", only(g, "k1")), (Ints{0, 2}));
      EXPECT_EQ(nodeValue<SV>(g, "Kevra teams", only(g, "k1")), (Strings{"TeamA", "TeamB"}));
      EXPECT_EQ(nodeValue<IV>(g, "Kevra authors", only(g, "k2")), (Ints{2}));
      EXPECT_EQ(nodeValue<SV>(g, "Kevra teams", only(g, "k2")), (Strings{"TeamC"}));
      EXPECT_EQ(nodeValue<IV>(g, "Kevra authors", only(g, "k3")), (Ints{0, 1, 2}));
      // Lower case or without the space: no marker at all.
      EXPECT_EQ(nodeValue<IV>(g, "Kevra authors", only(g, "k4")), Ints{});
      EXPECT_TRUE(g.getProperty("Kevra teams")->nodeValueIsDefault(only(g, "k4")));
    } else {
      EXPECT_FALSE(g.existProperty("Kevra authors"));
      EXPECT_FALSE(g.existProperty("Kevra teams"));
    }
    // Without author nodes there is nobody to look up, so the mode ends here once the member
    // property is known to be absent.
    if (!authors) {
      EXPECT_FALSE(g.existProperty("from Kevra"));
      continue;
    }
    // Members by position; a member met before keeps its team and takes none of this entry's.
    struct Member {
      const char* name;
      bool member;
      const char* team;
    };
    const Member expected[] = {
        {"Ada Alpha", true, "TeamA"}, {"Ben Beta", false, ""},    {"Cy Gamma", true, "TeamB"},
        {"Dee Delta", false, ""},     {"Eve Epsilon", false, ""}, {"Fay Zeta", true, "TeamC"},
        {"Gus Eta", true, "TeamD"},   {"Hal Theta", true, ""},    {"Ivy Iota", false, ""},
        {"Jo Kappa", false, ""},
    };
    // Five publications in the modes that show them, and the ten people of the table in both modes
    // that get this far.
    EXPECT_EQ(g.numberOfNodes(), (publications ? 5u : 0u) + 10u);
    for (const Member& m : expected) {
      SCOPED_TRACE(m.name);
      const node n = only(g, m.name);
      EXPECT_EQ(nodeValue<nrv::BooleanProperty>(g, "from Kevra", n), m.member);
      EXPECT_EQ(nodeValue<nrv::StringProperty>(g, "Kevra team", n), m.team);
      // Comparing two truth values checks both directions at once: a member must be Aquamarine,
      // and anyone else must not be.
      EXPECT_EQ(nodeValue<nrv::ColorProperty>(g, "viewColor", n) == nrv::Color::Aquamarine,
                m.member);
    }
  }
}

TEST(ImportBibTeXTest, DropsLaboratoryPropertiesNobodyUsed) {
  struct Case {
    const char* mode;
    Strings present;
    Strings absent;
  };
  // What stays depends on the mode. Authors keeps the team property although no one is in a team,
  // the mode with both kinds of node keeps just the member flag, and Publications keeps none of
  // the four.
  const Case cases[] = {
      {"Authors", {"from Kevra", "Kevra team"}, {"Kevra teams", "Kevra authors"}},
      {"Authors & Publications", {"from Kevra"}, {"Kevra team", "Kevra teams", "Kevra authors"}},
      {"Publications", {}, {"from Kevra", "Kevra team", "Kevra teams", "Kevra authors"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ImportRun run = runImport(fixture("valid/plain.bib"), c.mode);
    for (const std::string& name : c.present) EXPECT_TRUE(run.graph->existProperty(name)) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(run.graph->existProperty(name)) << name;
  }
}

// Labels as a reader sees the names on the page, one node per person however the TeX is written.
TEST(ImportBibTeXTest, NamesReadAsTheyPrint) {
  ImportRun run = runImport(fixture("valid/tex-names.bib"), "Authors");
  ASSERT_TRUE(run.result) << run.progressError;
  nrv::Graph& g = *run.graph;
  // Each label must be found exactly once. Seven labels against seven nodes then leave no room for
  // a second node made from another spelling of the same name.
  for (const char* label : {"A. Antušek", "François Dupont", "M. Garey", "Oldřich Ulrych",
                            "Hill & Dale Press", "Christina A. L. Thiele", "Anna Kołodziej"})
    only(g, label);
  EXPECT_EQ(g.numberOfNodes(), 7u);
}

TEST(ImportBibTeXTest, ABadNameListCostsThatEntrysAuthorsOnly) {
  struct Case {
    const char* mode;
    unsigned nodes, edges;
  };
  // Two people and three publications add up to five nodes. The two edges are one mention for each
  // person, and Authors has no edges because no entry gives it a pair.
  const Case cases[] = {
      {"Authors", 2, 0}, {"Authors & Publications", 5, 2}, {"Publications", 3, 0}};
  const std::string path = fixture("invalid/bad-names.bib");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ImportRun run = runImport(path, c.mode);
    nrv::Graph& g = *run.graph;
    EXPECT_TRUE(run.result) << run.progressError;
    // A bad name list is reported on the error stream with its path and line, while the import as
    // a whole still succeeds. The wording is compared exactly, spelling included.
    EXPECT_EQ(run.errorStream,
              "BibTeX file parsing error: " + path + ":9: more than 2 comas in name\n");
    EXPECT_EQ(g.numberOfNodes(), c.nodes);
    EXPECT_EQ(g.numberOfEdges(), c.edges);
    EXPECT_TRUE(labelled(g, "Bob Jones").empty());
    if (std::string(c.mode) != "Publications") only(g, "Dee Delta");
    if (std::string(c.mode) == "Authors") continue;
    // The entry keeps its other fields and the teams stored before its names failed.
    const node bad = only(g, "bad");
    EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "year", bad), 2002);
    EXPECT_EQ(nodeValue<nrv::StringProperty>(g, "title", bad), "Names fail here");
    EXPECT_EQ(nodeValue<nrv::StringVectorProperty>(g, "authors", bad), Strings{});
    EXPECT_EQ(nodeValue<nrv::StringVectorProperty>(g, "Kevra teams", bad), Strings{"TeamX"});
    EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "year", only(g, "late")), 2003);
  }
}

TEST(ImportBibTeXTest, ErrorsInThreeEntriesCostThoseEntriesOnly) {
  struct Case {
    const char* mode;
    unsigned nodes, edges;
  };
  // Seven people and seven publications make fourteen nodes. Nine edges stand for nine mentions of
  // people, but just two pairs of co-authors turn up in Authors.
  const Case cases[] = {
      {"Authors", 7, 2}, {"Authors & Publications", 14, 9}, {"Publications", 7, 0}};
  const std::string path = fixture("invalid/three-errors.bib");
  // Two messages are expected, each giving the line and column, the entry, the fields it kept and
  // how many it lost. The entry stray adds none, since its '%' line counts as a comment.
  const std::string expected =
      "BibTeX file parsing error: " + path +
      ":21:3: unexpected token: year; entry nocomma kept author, title, lost 1 field after line "
      "21\n" +
      "BibTeX file parsing error: " + path +
      ":30:9: expecting EQUAL, found 'Field without its equals sign'; entry noequal kept author, "
      "lost 1 field after line 30\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ImportRun run = runImport(path, c.mode);
    nrv::Graph& g = *run.graph;
    EXPECT_TRUE(run.result) << run.progressError;
    EXPECT_EQ(run.errorStream, expected);
    EXPECT_EQ(g.numberOfNodes(), c.nodes);
    EXPECT_EQ(g.numberOfEdges(), c.edges);
    if (std::string(c.mode) != "Publications") {
      for (const char* name : {"Ann Smith", "Bob Jones", "Cy Young", "Dee Delta", "Eve Epsilon",
                               "Fay Zeta", "Gus Eta"})
        only(g, name);
      // "others" is "et al.": no node.
      EXPECT_TRUE(labelled(g, "others").empty());
    }
    if (std::string(c.mode) == "Authors") continue;
    EXPECT_EQ(nodeValue<nrv::StringProperty>(g, "title", only(g, "stray")), "Stray comment line");
    // A '%' line inside an entry is a comment: the fields after it are kept.
    EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "year", only(g, "stray")), 2002);
    EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "year", only(g, "good4")), 2004);
    // The word others stays in the publication's list as written, although it makes no author
    // node.
    EXPECT_EQ(nodeValue<nrv::StringVectorProperty>(g, "authors", only(g, "good2")),
              (Strings{"Ann Smith", "others"}));
  }
}

// "year" holds the year field, else the year a biblatex date starts with, else the year of the
// entry the crossref names; with "Inherit crossref fields" every missing field is taken.
TEST(ImportBibTeXTest, YearsFromDatesAndCrossrefs) {
  // The rows go through the order in which a year is sought. The entry childdated keeps 2018 from
  // its own date, while child, with no year or date, takes 2004 from proc:2004. Where nothing can
  // be found, as for orphan and none, the year is 0.
  const std::pair<const char*, int> years[] = {
      {"byyear", 1999},  {"both", 2001},      {"dateonly", 2020}, {"datemonth", 2020},
      {"dateday", 2020}, {"daterange", 2020}, {"child", 2004},    {"childdated", 2018},
      {"orphan", 0},     {"none", 0},         {"proc:2004", 2004}};
  // The years must come out the same with the option on or off, because a crossref supplies a
  // missing year either way. The option widens this to other fields: booktitle of child is "Proc"
  // with it and empty without.
  for (bool inherit : {false, true}) {
    SCOPED_TRACE(inherit ? "inheriting" : "year only");
    ImportRun run;
    runImportInto(run, fixture("valid/years.bib"), "Publications", nullptr, {}, inherit);
    nrv::Graph& g = *run.graph;
    ASSERT_TRUE(run.result) << run.progressError;
    for (const auto& [key, year] : years)
      EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "year", only(g, key)), year) << key;
    EXPECT_EQ(nodeValue<nrv::StringProperty>(g, "date", only(g, "dateday")), "2020-05-17");
    EXPECT_EQ(nodeValue<nrv::StringProperty>(g, "booktitle", only(g, "child")),
              inherit ? "Proc" : "");
    // An entry's own fields win over the inherited ones.
    EXPECT_EQ(nodeValue<nrv::StringProperty>(g, "title", only(g, "child")), "C");
  }
}

// Only the fields named become properties, in any case as written; years, keys, types and
// authors come from the entry whatever is named, and crossref fields are inherited before.
TEST(ImportBibTeXTest, FieldsLimitTheFieldPropertiesOnly) {
  using S = nrv::StringProperty;
  for (const char* mode : {"Authors & Publications", "Publications"}) {
    SCOPED_TRACE(mode);
    ImportRun run;
    // Inheriting is switched on so that child has a booktitle at all; finding it below shows that
    // the choice of fields does not get in the way of inheritance.
    runImportInto(run, fixture("valid/years.bib"), mode, nullptr, {}, true, [](nrv::DataSet& data) {
      // The name is given as BookTitle and read back as booktitle, so the choice ignores case and
      // the property has the lower-case name.
      data.set("fields", Strings{"BookTitle", "title"});
    });
    nrv::Graph& g = *run.graph;
    ASSERT_TRUE(run.result) << run.progressError;
    EXPECT_EQ(nodeValue<S>(g, "booktitle", only(g, "child")), "Proc");
    EXPECT_EQ(nodeValue<S>(g, "title", only(g, "child")), "C");
    for (const char* dropped : {"date", "publisher", "crossref"})
      EXPECT_FALSE(g.existProperty(dropped)) << dropped;
    // The date field is dropped as a property, yet its year is still taken: 2020-05-17 gives 2020.
    EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "year", only(g, "dateday")), 2020);
    EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "year", only(g, "childdated")), 2018);
    EXPECT_EQ(nodeValue<S>(g, "type", only(g, "proc:2004")), "proceedings");

    ImportRun own;
    // Naming key selects the field of that name, which still goes to "key (field)". The import's
    // own key does not depend on the choice, and the type and authors fields, not being named,
    // leave no property.
    runImportInto(own, fixture("valid/own-names.bib"), mode, nullptr, {}, false,
                  [](nrv::DataSet& data) { data.set("fields", Strings{"key"}); });
    nrv::Graph& o = *own.graph;
    const node n = only(o, "hale2019");
    EXPECT_EQ(nodeValue<S>(o, "key", n), "hale2019");
    EXPECT_EQ(nodeValue<S>(o, "key (field)", n), "Hale");
    EXPECT_FALSE(o.existProperty("type (field)"));
    EXPECT_FALSE(o.existProperty("authors (field)"));
    EXPECT_EQ(nodeValue<nrv::StringVectorProperty>(o, "authors", n), Strings{"Owen Hale"});
  }
}

// An entry of more than 1,000 authors is a broken or hostile file: its authors become nodes,
// but the square of co-author edges is not made.
TEST(ImportBibTeXTest, CoAuthorEdgesOfAtMostAThousandAuthors) {
  // For n = 3 this gives "Given Name0 and Given Name1 and Given Name2". The first name is shared
  // and the last names are numbered, so each place is a different person.
  auto authors = [](int n) {
    std::string list;
    for (int i = 0; i < n; ++i) list += (i ? " and Given Name" : "Given Name") + std::to_string(i);
    return list;
  };
  zbtest::ScratchDir dir;
  const std::string path = dir / "many-authors.bib";
  // The stream is a temporary, so the file is closed and complete at the end of this statement,
  // before the import opens it.
  std::ofstream(path) << "@misc{many, author = {" << authors(1001) << "}}\n"
                      << "@misc{most, author = {" << authors(1000) << "}}\n";
  ImportRun run = runImport(path, "Authors");
  // With 1001 authors the entry many is one past the limit, and most with 1000 is exactly on it,
  // so the two entries fix both sides of the bound. The message names many alone.
  EXPECT_EQ(run.errorStream,
            "Entry many has 1001 authors: no co-author edges made (more than 1000).\n");
  // Both lists count from 0, so the 1,000 authors of most are among the 1,001 of many and add no
  // nodes.
  EXPECT_EQ(run.graph->numberOfNodes(), 1001u);
  // The edges come from most alone, one for each pair of its authors: 1000 times 999, halved, is
  // 499,500.
  EXPECT_EQ(run.graph->numberOfEdges(), 1000u * 999u / 2u);
}

// A real bibliography read on after each of its errors, every error one line naming its place;
// its "%" lines inside entries, and its commented-out entries, are comments.
void expectEveryEntryItReads(const std::string& path, unsigned entries, size_t errors) {
  // Without author nodes each node is an entry, so the node count tells how many entries were
  // kept.
  ImportRun run = runImport(path, "Publications");
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.graph->numberOfNodes(), entries);
  size_t lines = 0;
  // Each turn starts one past the next line feed, so a report that ends in a line feed brings at
  // to the size of the text and ends the loop. An empty stream takes no turn and counts as 0
  // errors.
  for (size_t at = 0; at < run.errorStream.size(); at = run.errorStream.find('\n', at) + 1) {
    // The first 27 characters are "BibTeX file parsing error: " with its last blank; the path and
    // one colon follow. Only this prefix is compared, as the rest differs from error to error.
    EXPECT_EQ(run.errorStream.compare(at, 27 + path.size() + 1,
                                      "BibTeX file parsing error: " + path + ":"),
              0)
        << run.errorStream.substr(at, 200);
    ++lines;
  }
  EXPECT_EQ(lines, errors);
  // The last entry, after all the errors.
  EXPECT_EQ(nodeValue<nrv::StringProperty>(*run.graph, "type", only(*run.graph, "ETS94")), "Misc");
}

// Cut from the mix: commented-out fields and entries, and the last entry of the mix.
TEST(ImportBibTeXTest, RealEntriesImportEveryEntryItReads) {
  expectEveryEntryItReads(fixture("real/real-mix-slice.bib"), 11u, 0u);
}

// The file is found through the shared data and not in the fixture folder, and the test has a
// suite name of its own, so a test filter can select or leave out this suite separately.
TEST(SharedDataImportBibTeXTest, RealMixImportsEveryEntryItReads) {
  expectEveryEntryItReads(zbtest::sharedData("real-mix.bib"), 14469u, 0u);
}

TEST(ImportBibTeXTest, FileFailingAtItsEndKeepsWhatWasRead) {
  for (const char* mode : kModes) {
    SCOPED_TRACE(mode);
    ImportRun run = runImport(fixture("invalid/error-at-end.bib"), mode);
    nrv::Graph& g = *run.graph;
    EXPECT_TRUE(run.result) << run.progressError;
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    EXPECT_EQ(run.errorStream.rfind("BibTeX file parsing error: ", 0), 0u) << run.errorStream;
    // Each message ends in one line feed, so a count of 1 means that the failure was reported once
    // and nothing else was.
    EXPECT_EQ(std::count(run.errorStream.begin(), run.errorStream.end(), '\n'), 1);
    if (std::string(mode) != "Publications") {
      only(g, "Ann Smith");
      only(g, "Bob Jones");
    }
    if (std::string(mode) == "Authors") {
      EXPECT_EQ(g.numberOfNodes(), 2u);
      continue;
    }
    EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "year", only(g, "first")), 2001);
    const node second = only(g, "second");
    // The entry being read when the file fails keeps the title it already had. Its year is 0, as
    // for any entry where none was found.
    EXPECT_EQ(nodeValue<nrv::StringProperty>(g, "title", second), "Read so far");
    EXPECT_EQ(nodeValue<nrv::IntegerProperty>(g, "year", second), 0);
  }
}

}  // namespace
