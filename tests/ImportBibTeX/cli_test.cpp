// End-to-end tests of "norvane import BibTeX": the command line, the loader, and the JSON export.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "scratchdir.h"
#include "shellquote.h"
#include "testfiles.h"

namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

using zbtest::shellQuote;
using zbtest::slurp;

// Called with a path below its folder, such as "valid/basic.bib", it gives the file name that is
// handed to the command line.
const zbtest::Fixtures fixture("ImportBibTeX");

// One run of the command line and the graph it wrote, read back through its JSON export.
struct Export {
  // Stays -1 until a run sets it; importTo() also returns -1 when the shell did not exit normally,
  // so -1 is no exit code of the command.
  int status = -1;
  std::string out;
  std::string errors;
  // Null when the run left no output file, which the tests of failing imports check with
  // is_null().
  json graph;

  std::string label(unsigned id) const { return value("viewLabel", id).get<std::string>(); }
  // The node value of a property, its default when the node has none.
  json value(const std::string& property, unsigned id) const {
    // The export holds properties as a list of objects, so one is found by comparing names. Node
    // values are keyed by the id as text, hence to_string(); a node absent there holds the
    // property's "nodeDefault".
    for (const json& p : graph["properties"]) {
      if (p["name"] != property) continue;
      const json& nodes = p["nodes"];
      auto it = nodes.find(std::to_string(id));
      return it == nodes.end() ? p["nodeDefault"] : *it;
    }
    // Records the failure and goes on with a JSON null, which is unequal to any real value.
    // label() cannot turn that null into a string, and the JSON library throws there.
    ADD_FAILURE() << "no property " << property;
    return nullptr;
  }
  // The same lookup as value(), in the "edges" values and with "edgeDefault" as the fallback. Edge
  // ids are counted apart from node ids, so the two must not be mixed.
  json edgeValue(const std::string& property, unsigned id) const {
    for (const json& p : graph["properties"]) {
      if (p["name"] != property) continue;
      auto it = p["edges"].find(std::to_string(id));
      return it == p["edges"].end() ? p["edgeDefault"] : *it;
    }
    ADD_FAILURE() << "no property " << property;
    return nullptr;
  }
  bool hasProperty(const std::string& property) const {
    return std::any_of(graph["properties"].begin(), graph["properties"].end(),
                       [&](const json& p) { return p["name"] == property; });
  }
  // The id of the one node whose label is `text`, compared exactly and with case. With no match it
  // returns 0, which may be the id of a real node, so checks that follow the recorded failure can
  // be about the wrong node.
  unsigned only(const std::string& text) const {
    std::vector<unsigned> found;
    for (const json& id : graph["nodes"]) {
      if (label(id) == text) found.push_back(id);
    }
    // EXPECT and not ASSERT: the fatal form returns without a value, which a function returning
    // unsigned cannot do.
    EXPECT_EQ(found.size(), 1u) << "nodes labelled '" << text << "'";
    return found.empty() ? 0 : found[0];
  }
  Strings edgeList() const {
    Strings list;
    for (const json& e : graph["edges"])
      list.push_back(label(e["source"]) + " -> " + label(e["target"]));
    // Sorted so that the result does not depend on the order of edges in the export. Parallel
    // edges stay as repeated texts, which lets the tests count them.
    std::sort(list.begin(), list.end());
    return list;
  }
};

// Imports `path` in `mode` into a scratch file ending in `extension`, with the command's
// `options`; returns the exit status, with the file's path and standard error.
// The folder of this program's files, made when first asked for.
const zbtest::ScratchDir& scratch() {
  // Made on the first call and kept until the program ends, so every caller shares one folder and
  // the file names in it are reused from run to run.
  static const zbtest::ScratchDir dir;
  return dir;
}

// `options` goes into the shell command as it stands, so it may hold several words; callers must
// quote the parts that contain blanks or shell characters. `path` and `mode` are quoted here.
int importTo(const std::string& path, const std::string& mode, const std::string& extension,
             const std::string& options, std::string& out, std::string& errors) {
  const zbtest::ScratchDir& dir = scratch();
  // The name depends on the extension alone: a second import with the same extension replaces the
  // first one's file. A caller that compares two runs must read the first output before starting
  // the next.
  out = dir / ("graph" + extension);
  const std::string& target = out;
  const std::string err = dir / "stderr.txt";
  // Without this, an import that fails before writing would leave the graph of the previous run in
  // place, and it would be read back as the new result. The error file needs no such step, since
  // the redirection empties it.
  std::remove(target.c_str());
  // The quotes matter for the mode: in "Nodes to import=Authors & Publications" the shell would
  // split at the blanks and take the & as the end of a background command.
  const std::string command =
      shellQuote(ZB_NORVANE_CLI) + " --plugins " + shellQuote(ZB_PLUGIN_DIR) + " import BibTeX " +
      shellQuote("file::filename=" + path) + " " + shellQuote("Nodes to import=" + mode) + " -o " +
      shellQuote(target) + " " + options + " >/dev/null 2>" + shellQuote(err);
  const int raw = std::system(command.c_str());
  errors = slurp(err);
  // system() returns a wait status, not an exit code; the code has to be taken out of it, and it
  // is there only after a normal exit.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

Export runImport(const std::string& path, const std::string& mode,
                 const std::string& options = "") {
  Export result;
  result.status = importTo(path, mode, ".json", options, result.out, result.errors);
  const std::string text = slurp(result.out);
  // Parsing an empty text would throw, so a run without output leaves `graph` null instead.
  if (!text.empty()) result.graph = json::parse(text);
  return result;
}

TEST(NorvaneImportBibTeXTest, EachModeInTheJsonExport) {
  struct Case {
    const char* mode;
    unsigned nodes, edges;
  };
  // The counts fit together: seven entries less one duplicate give 6 publications, and with the 9
  // authors the mixed mode has 15 nodes.
  const Case cases[] = {
      {"Authors", 9, 13}, {"Authors & Publications", 15, 14}, {"Publications", 6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const Export e = runImport(fixture("valid/basic.bib"), c.mode);
    ASSERT_EQ(e.status, 0) << e.errors;
    // Seven entries, one of them a repeated key.
    EXPECT_EQ(e.errors, "7 entries (1 duplicate, 0 errors), " + std::to_string(c.nodes) +
                            " nodes, " + std::to_string(c.edges) + " edges \u2192 " + e.out + "\n");
    EXPECT_EQ(e.graph["nodes"].size(), c.nodes);
    EXPECT_EQ(e.graph["edges"].size(), c.edges);
    // The mode without edges is expected to have no layout property at all, not one filled with
    // defaults.
    EXPECT_EQ(e.hasProperty("viewLayout"), std::string(c.mode) != "Publications");
    for (const json& id : e.graph["nodes"]) EXPECT_EQ(e.value("viewShape", id), 4);

    // In "Authors" mode there are no publication nodes, so only() would fail on every key looked
    // up here.
    if (std::string(c.mode) != "Authors") {
      const unsigned doe = e.only("doe2014");
      EXPECT_EQ(e.value("volume", doe), 12);
      EXPECT_EQ(e.value("year", doe), 2014);
      EXPECT_EQ(e.value("title", doe), "On Graphs");
      EXPECT_EQ(e.value("month", doe), "Janvier");
      EXPECT_EQ(e.value("authors", doe), (Strings{"John Doe", "Richard Roe"}));
      EXPECT_EQ(e.value("viewColor", doe), (std::vector<int>{245, 245, 220, 255}));
      EXPECT_EQ(e.value("title", e.only("tr1")), "Caf\xC3\xA9 cr\xC3\xA8me");
      EXPECT_EQ(e.value("type", e.only("tr1")), "techreport");
      // The entry's kind already takes the name "type", so the field of that name is kept beside
      // it under "type (field)"; both values must survive.
      EXPECT_EQ(e.value("type (field)", e.only("tr1")), "Memo");
      // Doe2014 and doe2014 are two nodes: keys that differ in case are not duplicates. A number
      // that is not given reads as 0, here and for the year of "nodate".
      EXPECT_EQ(e.value("volume", e.only("Doe2014")), 0);
      EXPECT_EQ(e.value("year", e.only("nodate")), 0);
    }
    if (std::string(c.mode) == "Publications") continue;
    const unsigned ann = e.only("Ann Smith");
    EXPECT_EQ(e.value("name", ann), "Ann Smith");
    EXPECT_EQ(e.value("viewTexture", ann), ":/bibtex/author.png");
    EXPECT_EQ(e.value("viewLabelPosition", ann), 2);
    const Strings edges = e.edgeList();
    if (std::string(c.mode) == "Authors") {
      // Counting, rather than searching, also catches a doubled loop. In the mixed mode below, the
      // same author has two parallel edges to one publication, and both must be kept.
      EXPECT_EQ(std::count(edges.begin(), edges.end(), "Ann Smith -> Ann Smith"), 1);
      // In this mode an edge joins two authors and carries the data of the publication they share.
      // Richard Roe's edges must all describe doe2014, the entry whose authors were checked above.
      for (const json& edge : e.graph["edges"]) {
        if (e.label(edge["source"]) != "Richard Roe" && e.label(edge["target"]) != "Richard Roe")
          continue;
        EXPECT_EQ(e.edgeValue("key", edge["id"]), "doe2014");
        EXPECT_EQ(e.edgeValue("type", edge["id"]), "article");
        EXPECT_EQ(e.edgeValue("year", edge["id"]), 2014);
      }
    } else {
      EXPECT_EQ(std::count(edges.begin(), edges.end(), "Ann Smith -> twice"), 2);
      // Here the target of each edge is a publication, and the edge repeats its year, also where
      // that year is 0.
      for (const json& edge : e.graph["edges"]) {
        EXPECT_EQ(e.edgeValue("year", edge["id"]), e.value("year", edge["target"]));
      }
    }
  }
}

TEST(NorvaneImportBibTeXTest, TheLayoutsThreadsAreSetOnTheCommandLine) {
  const Export plain = runImport(fixture("valid/basic.bib"), "Authors & Publications");
  ASSERT_EQ(plain.status, 0) << plain.errors;
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    const Export e = runImport(fixture("valid/basic.bib"), "Authors & Publications",
                               "--threads " + std::string(threads));
    ASSERT_EQ(e.status, 0) << e.errors;
    // Compares the parsed graphs, node positions included, so the layout must give the same
    // numbers with one thread and with three.
    EXPECT_EQ(e.graph, plain.graph);
  }
  // A value the command line refuses ends with status 2, apart from 1 for a file that cannot be
  // opened and 3 for errors reported while the graph is still written.
  EXPECT_EQ(runImport(fixture("valid/basic.bib"), "Authors", "--threads -2").status, 2);
}

TEST(NorvaneImportBibTeXTest, LaboratoryNotesInTheJsonExport) {
  const Export e = runImport(fixture("valid/kevra.bib"), "Authors & Publications");
  ASSERT_EQ(e.status, 0) << e.errors;
  EXPECT_EQ(e.value("Kevra authors", e.only("k1")), (std::vector<int>{0, 2}));
  EXPECT_EQ(e.value("Kevra teams", e.only("k1")), (Strings{"TeamA", "TeamB"}));
  EXPECT_EQ(e.value("from Kevra", e.only("Cy Gamma")), true);
  EXPECT_EQ(e.value("Kevra team", e.only("Cy Gamma")), "TeamB");
  EXPECT_EQ(e.value("viewColor", e.only("Cy Gamma")), (std::vector<int>{127, 255, 212, 255}));
  // value() falls back to the default, so false is found whether or not the export lists this
  // node.
  EXPECT_EQ(e.value("from Kevra", e.only("Ben Beta")), false);
}

// The labels of the bundled example's picture are names as people write them, each person once.
TEST(NorvaneImportBibTeXTest, ExamplePictureShowsReadableNames) {
  std::string svg, errors;
  // Uses importTo() directly, because runImport() would parse the output as JSON.
  ASSERT_EQ(importTo(std::string(ZB_EXAMPLES_DIR) + "/example.bib", "Authors & Publications",
                     ".svg", "--quiet", svg, errors),
            0)
      << errors;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(svg.c_str()));
  // Every node carries its whole label as a tooltip; labels drawn may be fewer, where they
  // would overlap.
  Strings tooltips;
  // Both kinds of text must be free of TeX backslashes and braces, but only the titles are
  // collected: a drawn label would otherwise count its person a second time.
  for (const pugi::xpath_node& text : doc.select_nodes("//text | //title")) {
    const std::string label = text.node().text().get();
    EXPECT_EQ(label.find_first_of("\\{}"), std::string::npos) << label;
    if (std::string(text.node().name()) == "title") tooltips.push_back(label);
  }
  // Exactly one catches a person left out as well as one split into two nodes with the same label.
  EXPECT_EQ(std::count(tooltips.begin(), tooltips.end(), "\xC3\x89va Nord"), 1);
  EXPECT_EQ(std::count(tooltips.begin(), tooltips.end(), "Jean Dupr\xC3\xA9"), 1);
}

TEST(NorvaneImportBibTeXTest, FailuresOnTheErrorStream) {
  const Export names = runImport(fixture("invalid/bad-names.bib"), "Publications");
  // Reported, yet the graph is written.
  EXPECT_EQ(names.status, 3);
  EXPECT_NE(names.errors.find("BibTeX file parsing error: " + fixture("invalid/bad-names.bib") +
                              ":9: more than 2 comas in name\n"),
            std::string::npos)
      << names.errors;
  // The leading line break makes sure that the summary starts a line of its own after the error.
  EXPECT_NE(names.errors.find("\n3 entries (0 duplicates, 1 error), 3 nodes, 0 edges"),
            std::string::npos)
      << names.errors;
  EXPECT_EQ(names.graph["nodes"].size(), 3u);

  const Export parse = runImport(fixture("invalid/error-at-end.bib"), "Publications", "--quiet");
  EXPECT_EQ(parse.status, 3);
  // rfind() with position 0 tests whether the text starts with the message. Together with the
  // single line break counted next, it shows that --quiet drops the summary but keeps the error.
  EXPECT_EQ(parse.errors.rfind("BibTeX file parsing error: ", 0), 0u);
  EXPECT_EQ(std::count(parse.errors.begin(), parse.errors.end(), '\n'), 1) << parse.errors;
  EXPECT_EQ(parse.graph["nodes"].size(), 2u);

  const std::string missing = fixture("valid/no-such-file.bib");
  const Export absent = runImport(missing, "Publications");
  EXPECT_EQ(absent.status, 1);
  EXPECT_NE(absent.errors.find("Cannot open file: " + missing), std::string::npos) << absent.errors;
  // The runs above wrote the same output file, so this also relies on importTo() deleting it
  // first.
  EXPECT_TRUE(absent.graph.is_null());
}

// Reader warnings go to standard error, never into an output on standard output; --quiet
// silences them and the summary, and warnings alone are no reported error.
TEST(NorvaneImportBibTeXTest, WarningsStayOutOfStandardOutput) {
  const zbtest::ScratchDir dir;
  const std::string bib = dir / "warned.bib";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // command reads it. Entry a repeats a field in another case, and entry b uses one undefined
  // macro twice beside a month macro that must be known.
  std::ofstream(bib) << "@misc{a, author = {Ann Smith}, title = {T}, Title = {U}}\n"
                     << "@misc{b, author = aumacro, journal = aumacro, month = Jul}\n";
  const std::string out = dir / "out.graphml", err = dir / "err.txt";
  // importTo() discards standard output, which is what this test is about, so the command is built
  // here. With "-o -" no file extension tells the format, and --format names it.
  auto run = [&](const std::string& options) {
    const std::string command =
        shellQuote(ZB_NORVANE_CLI) + " --plugins " + shellQuote(ZB_PLUGIN_DIR) + " import BibTeX " +
        shellQuote("file::filename=" + bib) + " " + options + " -o - --format graphml >" +
        shellQuote(out) + " 2>" + shellQuote(err);
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  ASSERT_EQ(run(""), 0);
  const std::string graphml = slurp(out);
  EXPECT_EQ(graphml.rfind("<?xml", 0), 0u) << graphml.substr(0, 200);
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(graphml.c_str()));
  const std::string errors = slurp(err);
  EXPECT_NE(
      errors.find("Warning--multiple field Title in a -> extra ignored-- in " + bib + ", line 1\n"),
      std::string::npos)
      << errors;
  EXPECT_NE(errors.find(bib + ":2: undefined macro 'aumacro' (2 uses)\n"), std::string::npos)
      << errors;
  // The month macros are defined before the file, in their usual spellings.
  EXPECT_EQ(errors.find("'Jul'"), std::string::npos) << errors;
  EXPECT_NE(errors.find("2 entries (0 duplicates, 0 errors)"), std::string::npos) << errors;

  ASSERT_EQ(run("--quiet"), 0);
  // The same bytes with the warnings silenced: none of them had reached the output in the first
  // run.
  EXPECT_EQ(slurp(out), graphml);
  EXPECT_EQ(slurp(err), "");
}

TEST(NorvaneImportBibTeXTest, CrossrefInheritsEveryMissingField) {
  for (bool crossref : {false, true}) {
    const Export e =
        runImport(fixture("valid/years.bib"), "Publications", crossref ? "--crossref" : "");
    ASSERT_EQ(e.status, 0) << e.errors;
    const unsigned child = e.only("child");
    // The year is expected with and without --crossref; the booktitle is what shows the option at
    // work.
    EXPECT_EQ(e.value("year", child), 2004);
    EXPECT_EQ(e.value("booktitle", child), crossref ? "Proc" : "");
  }
}

TEST(NorvaneImportBibTeXTest, SeveralFilesReadInOrderIntoOneBibliography) {
  const std::string first = fixture("several/first.bib"), second = fixture("several/second.bib");
  struct Case {
    std::string file, more;   // the first file and the one named again
    const char* sharedTitle;  // of the key both files hold: the one read first
    const char* summary;
  };
  // Four entries less one duplicate leave three publications in either order. The order decides
  // which "shared" entry is kept, and so the rest: 6 nodes mean three authors, 5 nodes mean two.
  const Case cases[] = {
      {first, second, "Read First", "4 entries (1 duplicate, 1 error), 6 nodes, 3 edges"},
      {second, first, "A Key Read Before", "4 entries (1 duplicate, 1 error), 5 nodes, 2 edges"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // runImport() already passes the first file; a second assignment of the same list parameter
    // adds a file instead of replacing it.
    const Export e = runImport(c.file, "Authors & Publications",
                               shellQuote("file::filename=" + c.more) + " threads=2");
    // The failing author list of the second file is reported; the graph is written.
    ASSERT_EQ(e.status, 3) << e.errors;
    EXPECT_EQ(e.value("title", e.only("shared")), c.sharedTitle);
    EXPECT_EQ(e.value("title", e.only("own")), "Read Second");
    EXPECT_EQ(e.value("journal", e.only("own")), "Journal of Graph Tales");
    EXPECT_EQ(e.errors.find("undefined macro"), std::string::npos) << e.errors;
    // The message names the file that holds the entry, with the line counted within that file,
    // whichever of the two was read first.
    EXPECT_NE(
        e.errors.find("BibTeX file parsing error: " + second + ":16: more than 2 comas in name\n"),
        std::string::npos)
        << e.errors;
    EXPECT_NE(e.errors.find(c.summary), std::string::npos) << e.errors;
  }
}

TEST(NorvaneImportBibTeXTest, AFileThatCannotBeOpenedIsNamed) {
  const std::string missing = fixture("several/missing.bib");
  // A name that does not exist and a folder must fail alike, although the first file can be read.
  // The exact comparison below also rules out a summary line.
  for (const std::string& more : {missing, fixture("several")}) {
    SCOPED_TRACE(more);
    const Export e =
        runImport(fixture("several/first.bib"), "Authors", shellQuote("file::filename=" + more));
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.errors, "norvane: import \"BibTeX\" failed: Cannot open file: " + more + "\n");
    EXPECT_TRUE(e.graph.is_null());
  }
}

// The entries are prepared on several threads and put into the graph in order: the graph, its
// layout and the messages are the same for any number of threads.
TEST(NorvaneImportBibTeXTest, TheGraphDoesNotDependOnTheImportsThreads) {
  const std::string thesaurus = scratch() / "thesaurus.txt";
  // Columns are separated by a tab under a header row. An empty second column removes the person,
  // a filled one renames them.
  std::ofstream(thesaurus) << "label\treplace by\nRemoved Person\t\nRenamed Person\tAda Alpha\n"
                              "J. Kim\tJinsu Kim\n";
  struct Case {
    std::string file, options;
  };
  const Case cases[] = {
      {fixture("real/tugboat-slice.bib"), ""},
      {fixture("real/real-mix-slice.bib"), "--identity full"},
      {fixture("invalid/walk-mix.bib"), "--thesaurus " + shellQuote(thesaurus)},
      {fixture("invalid/walk-mix.bib"), "--identity full --thesaurus " + shellQuote(thesaurus)},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"Authors", "Authors & Publications", "Publications"}) {
      SCOPED_TRACE(c.file + " " + c.options + " " + mode);
      std::string out, oneThreadGraph, oneThreadErrors;
      // "1" has to come first, because its graph and messages are what the other runs are compared
      // with.
      for (const char* threads : {"1", "2", "7"}) {
        std::string errors;
        const int status =
            importTo(c.file, mode, ".json", c.options + " threads=" + threads, out, errors);
        // Status 3 is accepted, since some inputs hold entries that are reported as errors; that
        // the messages agree is checked below.
        ASSERT_LT(status, 4) << errors;
        if (std::string(threads) == "1") {
          oneThreadGraph = slurp(out);
          oneThreadErrors = errors;
          ASSERT_FALSE(oneThreadGraph.empty()) << errors;
        } else {
          EXPECT_EQ(slurp(out), oneThreadGraph) << threads << " threads";
          // The messages can be compared whole because the summary's output path is the same in
          // every run.
          EXPECT_EQ(errors, oneThreadErrors) << threads << " threads";
        }
      }
    }
  }
}

// Large enough that the authors are linked and labelled on several threads: many authorships,
// people written with their names in full, as initials and family first, repeated within an
// entry, and a thesaurus that removes and renames some.
TEST(NorvaneImportBibTeXTest, LinkingOnSeveralThreadsGivesTheSameGraph) {
  const zbtest::ScratchDir& dir = scratch();
  const std::string bib = dir / "many-authors.bib";
  const std::string thesaurus = dir / "many-thesaurus.txt";
  std::ofstream(thesaurus) << "label\treplace by\nGiven7 Family7\t\nG. Family11\tGiven5 Family5\n";
  {
    std::ofstream out(bib);
    std::uint64_t state = 7;
    // A fixed start value and plain unsigned arithmetic, which wraps, give the same file on every
    // run and platform. The shift keeps the upper 31 bits, as the low bits of such a generator
    // repeat quickly. `n` must not be 0.
    auto next = [&state](unsigned n) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<unsigned>(state >> 33) % n;
    };
    for (unsigned e = 0; e < 30000; ++e) {
      out << "@article{k" << e << ", year = {" << 1990 + next(30) << "}, author = {";
      // From 2 to 9 authors, 5.5 on average, so about 165,000 authorships in all. A quarter of
      // them fall on the first 40 people, roughly a thousand each.
      const unsigned authors = 2 + next(8);
      for (unsigned a = 0; a < authors; ++a) {
        // Few people take most authorships, so labels and spellings gather many of each.
        const unsigned p = next(4) == 0 ? next(40) : next(25000);
        if (a > 0) out << " and ";
        // For p = 12 the spellings are "Given12 Family12", "G. Family12" and "Family12, Given12
        // M.". Reduced to initials the first two agree, so which spelling is met first could
        // matter if threads did not keep the order.
        switch (next(3)) {
          case 0:
            out << "Given" << p << " Family" << p;
            break;
          case 1:
            out << "G. Family" << p;
            break;
          default:
            out << "Family" << p << ", Given" << p << " M.";
            break;
        }
      }
      out << "}}\n";
    }
  }
  for (const char* options : {"", "--identity full", "--thesaurus"}) {
    for (const char* mode : {"Authors", "Authors & Publications"}) {
      SCOPED_TRACE(std::string(options) + " " + mode);
      std::string settings = shellQuote("lay out=false") + " " + options;
      // This option takes a file name as its next word, so the path must follow directly.
      if (std::string(options) == "--thesaurus") settings += " " + shellQuote(thesaurus);
      std::string out, errors, oneThread;
      ASSERT_EQ(importTo(bib, mode, ".json", settings + " threads=1", out, errors), 0) << errors;
      // Read now, as the next import writes to the same path.
      oneThread = slurp(out);
      ASSERT_EQ(importTo(bib, mode, ".json", settings + " threads=7", out, errors), 0) << errors;
      // A plain truth test: EXPECT_EQ would print both graphs, and work out their difference, if
      // they were unequal.
      EXPECT_TRUE(slurp(out) == oneThread);
    }
  }
}

}  // namespace
