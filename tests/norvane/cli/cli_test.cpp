// The norvane command end to end: listing, help, imports with their exit statuses, layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "norvane/cli/helptext.h"
#include "norvane/cli/parameters.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "testutil.h"

namespace nrv {
namespace {

using testing::RunResult;
using testing::ScratchDir;
using testing::shellQuote;

// The arguments go to a shell as they are, so callers quote names with spaces and paths
// themselves. The captured standard output and error are files in the scratch folder, which the
// tests that count files have to allow for.
RunResult norvane(const std::string& args, const ScratchDir& dir) {
  return testing::run(std::string(NORVANE_BINARY) + " --plugins " +
                          shellQuote(NORVANE_TEST_PLUGIN_DIR) + " " + args,
                      dir);
}

TEST(CliTest, PluginsListsEveryLoadedPluginAndTheBadLibraries) {
  ScratchDir dir;
  RunResult r = norvane("plugins", dir);
  // Libraries that cannot be loaded are reported on standard error only: the listing still
  // succeeds and shows the others.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Test import\n  category: Import\n  group: Test\n  release: 2.3\n"
                       "  info: Builds a chain of nodes\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("FM^3 (OGDF)"), std::string::npos);
  EXPECT_NE(
      r.err.find("cannot load plug-in " + std::string(NORVANE_TEST_PLUGIN_DIR) + "/broken.so: "),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("noplugin.so: registers no plug-in"), std::string::npos);
}

TEST(CliTest, HelpShowsParametersAsPlainText) {
  ScratchDir dir;
  RunResult r = norvane("help 'Test import'", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  file::filename\n    kind: string, mandatory\n    default: \"\"\n"
                       "    type: pathname\n    Any text & no file.\n"),
            std::string::npos)
      << r.out;
  // The choices as import takes them, and the default choice.
  EXPECT_NE(r.out.find("  Outcome\n    kind: StringCollection, mandatory\n"
                       "    choices: \"ok\", \"warn\", \"fail\", \"throw\"\n    default: \"ok\"\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("file extensions: test"), std::string::npos);
  // The plug-in describes its parameters in HTML, so a single angle bracket in the output would
  // mean that a tag came through.
  EXPECT_EQ(r.out.find('<'), std::string::npos);
  // An unknown name counts as a usage error, status 2.
  EXPECT_EQ(norvane("help Nothing", dir).status, 2);
}

TEST(HelpTextTest, HtmlBecomesPlainText) {
  // Each pair is the HTML and the text expected from it. Styles and the head vanish with their
  // content, table cells are joined by a colon, a line break inside a value is indented by two
  // spaces, and runs of spaces shrink to one. An unknown entity stays as written. Input that stops
  // in the middle of a tag or a style loses the rest but must not fail, and empty output gets no
  // newline.
  const std::pair<std::string, std::string> cases[] = {
      {"<html><head><style>.body { font-family: \"Segoe UI\"; }</style></head><body>"
       "<table class=\"paramtable\"><tr><td><b>type</b></td><td>String Collection</td></tr>"
       "<tr><td><b>values</b></td><td>Authors <i>(only)</i><br>Both <i>(all)</i></td></tr>"
       "</table><p class=\"help\">The type   of nodes</p></body></html>",
       "type: String Collection\nvalues: Authors (only)\n  Both (all)\nThe type of nodes\n"},
      {"a &amp; b &lt;c&gt; &quot;d&quot; &unknown; &#39;", "a & b <c> \"d\" &unknown; '\n"},
      {"plain text", "plain text\n"},
      {"cut <b", "cut\n"},
      {"<style>never closed", ""},
      {"<head>x</head", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(cli::htmlToText(c.first), c.second);
  }
}

TEST(ParametersTest, AChoiceIsItsTextOrTheSameWordsWithAndForAmpersand) {
  // The results below are positions in this list. It holds near twins on purpose, so that an exact
  // match and a loose one can point to different entries.
  const std::vector<std::string> choices = {"Authors", "Authors & Publications", "Publications",
                                            "a&b", "A & B"};
  const std::pair<std::string, int> cases[] = {
      {"Authors", 0},
      {"Authors & Publications", 1},
      {"Authors and Publications", 1},
      {"authors  AND publications", 1},
      {"Publications", 2},
      {"a&b", 3},    // exact wins over the loose match of "A & B"
      {"a & b", 4},  // loosely "a and b": only "A & B" (the word "&" alone)
      {"A and B", 4},
      {"Authors Publications", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(cli::choiceIndex(choices, c.first), c.second);
  }
  // Both choices match loosely and neither is the exact text, so no choice is made rather than the
  // first one.
  EXPECT_EQ(cli::choiceIndex({"x & y", "X and Y"}, "x AND y"), -1);  // ambiguous
}

TEST(CliTest, VersionAndAnUnreadablePluginFolder) {
  ScratchDir dir;
  // Called without a plug-in folder, unlike the runs through norvane().
  RunResult r = testing::run(std::string(NORVANE_BINARY) + " --version", dir);
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can match only at the start of the text, so this tests a prefix.
  EXPECT_EQ(r.out.rfind("norvane ", 0), 0u) << r.out;
  r = testing::run(std::string(NORVANE_BINARY) + " --help", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Exit statuses: 0 done; 1 "), std::string::npos) << r.out;
  // A folder that cannot be read is a failure while running, status 1, not a usage error, although
  // it was named on the command line.
  r = testing::run(std::string(NORVANE_BINARY) + " --plugins /nonexistent plugins", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot read the plug-in folder /nonexistent"), std::string::npos) << r.err;
}

TEST(CliTest, UsageErrorsHaveStatusTwoAndNameTheFault) {
  ScratchDir dir;
  const std::string out = shellQuote(dir / "g.json");
  // Each pair is a command line and a part of the message expected for it. The input in.json does
  // not exist, yet the layout cases must name the wrong parameter or the missing output: the
  // command line is checked in full before any input is opened. A missing input alone would give
  // status 1.
  const std::pair<std::string, std::string> cases[] = {
      {"", "A subcommand is required"},
      {"import 'Test import' file::filename=x", "--output is required"},
      {"import Nothing -o " + out, "no import plug-in named \"Nothing\""},
      {"import 'FM^3 (OGDF)' -o " + out, "no import plug-in named \"FM^3 (OGDF)\""},
      {"import 'Test import' Colour=red -o " + out, "\"Test import\" has no parameter \"Colour\""},
      {"import 'Test import' Outcome=maybe -o " + out,
       "\"maybe\" is not a choice of \"Outcome\" (\"ok\", \"warn\", \"fail\", \"throw\")"},
      {"import 'Test import' Count=3x -o " + out,
       "\"3x\" is not a value of kind int for \"Count\""},
      {"import 'Test import' novalue -o " + out, "expected PARAMETER=VALUE, got \"novalue\""},
      {"import 'Test import' -o " + shellQuote(dir / "g.txt"), "unknown output format"},
      {"layout in.json", "--output is required"},
      {"bogus", "unknown command 'bogus'"},
      {"--bogus plugins", "unknown option '--bogus'"},
      {"import 'Test import' --bogus -o " + out, "unknown option '--bogus'"},
      {"help 'Test import' more", "unexpected argument 'more'"},
      {"import 'Test import' -o - --format txt", "\"txt\" cannot be written to standard output"},
      {"layout in.json seed=-1 -o " + out,
       "\"-1\" is not a value of kind unsigned int for \"seed\""},
      {"layout in.json colour=red -o " + out, "\"FM^3 (OGDF)\" has no parameter \"colour\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    RunResult r = norvane(c.first, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.second), std::string::npos) << r.err;
  }
  // Checked once after all cases, several of which name this file: a usage error must be found
  // before the output is created.
  EXPECT_FALSE(std::filesystem::exists(dir / "g.json"));
}

TEST(CliTest, ImportOutcomesAndExitStatuses) {
  ScratchDir dir;
  struct Case {
    std::string args;
    int status;
    std::string err;
    bool written;
  };
  // Status 1 means the import failed and nothing is written; 3 means it gave warnings but the
  // graph is still written. The missing file name in the first case is reported by the plug-in
  // itself, so it gives 1 and not the 2 of a usage error. A choice is accepted in any case, as
  // WARN shows.
  const Case cases[] = {
      {"", 1, "import \"Test import\" failed: Filename is empty.", false},
      {"file::filename=x Outcome=fail", 1, "import \"Test import\" failed: it failed on purpose",
       false},
      {"file::filename=x Outcome=throw", 1, "import \"Test import\" failed: thrown on purpose",
       false},
      {"file::filename=x Outcome=warn", 3, "Test import: odd input\n", true},
      {"file::filename=x 'Outcome=WARN'", 3, "Test import: odd input\n", true},
      {"file::filename=x Count=5", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Removes the file of the case before, so that its presence afterwards tells about this run
    // alone.
    std::filesystem::remove(dir / "g.json");
    RunResult r =
        norvane("import 'Test import' " + c.args + " -o " + shellQuote(dir / "g.json"), dir);
    EXPECT_EQ(r.status, c.status);
    // An empty text is found in any string, so the case that succeeds puts no condition on
    // standard error.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(std::filesystem::exists(dir / "g.json"), c.written);
  }
  // Reads what the last case wrote, so the case with Count=5 has to stay last. A chain of 5 nodes
  // has 4 edges.
  Graph g;
  readJsonFile(dir / "g.json", g);
  EXPECT_EQ(g.numberOfNodes(), 5u);
  EXPECT_EQ(g.numberOfEdges(), 4u);
}

TEST(CliTest, ImportWritesEachFormatOnlyToItsOutput) {
  ScratchDir dir;
  for (const char* ext : {"json", "graphml", "gexf", "dot", "svg", "png"}) {
    SCOPED_TRACE(ext);
    std::string out = dir / (std::string("g.") + ext);
    // The label holds characters that the XML formats must escape. Here only the exit status and a
    // file that is not empty are checked.
    RunResult r =
        norvane("import 'Test import' file::filename=x 'label=<&\">' -o " + shellQuote(out), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(std::filesystem::file_size(out), 0u);
  }
  // Counts what the six runs left behind: temporary or side files would raise the number. The
  // captured output is overwritten by each run, so it adds two files in all.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 6u + 2);  // plus the captured stdout and stderr
  RunResult r = norvane("import 'Test import' file::filename=x -o /nonexistent/g.json", dir);
  // An output that cannot be opened has a status of its own, 4, apart from failures of the import.
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("/nonexistent/g.json: cannot be opened for writing"), std::string::npos);
}

TEST(CliTest, LayoutLaysOutAJsonGraphAndKeepsItsProperties) {
  ScratchDir dir;
  std::string in = std::string(ZB_TEST_DATA_DIR) + "/norvane/valid/structure-only.json";
  RunResult r = norvane("layout " + shellQuote(in) + " -o " + shellQuote(dir / "a.json"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  Graph a;
  readJsonFile(dir / "a.json", a);
  // The ids have a gap, 2 to 4, and must come back unchanged: a layout may not renumber the nodes.
  EXPECT_EQ(a.nodes(), (std::vector<node>{node(0), node(1), node(5)}));
  auto* layout = a.getProperty<LayoutProperty>("viewLayout");
  ASSERT_NE(layout, nullptr);
  // Before a layout all nodes share the default position, so two different positions show that one
  // was computed.
  EXPECT_NE(layout->getNodeValue(node(0)), layout->getNodeValue(node(5)));

  // Properties already there stay; a picture can be the output too.
  r = norvane("import 'Test import' file::filename=x -o " + shellQuote(dir / "b.json"), dir);
  ASSERT_EQ(r.status, 0);
  // The input now comes from an import and carries labels. They must pass through reading, layout
  // and writing unchanged.
  r = norvane("layout " + shellQuote(dir / "b.json") + " -o " + shellQuote(dir / "c.json"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  Graph c;
  readJsonFile(dir / "c.json", c);
  EXPECT_EQ(c.getProperty<StringProperty>("viewLabel")->getNodeValue(node(1)), "node 1");
  EXPECT_EQ(
      norvane("layout " + shellQuote(dir / "b.json") + " -o " + shellQuote(dir / "c.svg"), dir)
          .status,
      0);

  std::ofstream(dir / "bad.json") << "{\"nodes\": [0,";
  r = norvane("layout " + shellQuote(dir / "bad.json") + " -o " + shellQuote(dir / "d.json"), dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.json:1:14: expected a value"), std::string::npos) << r.err;
  r = norvane("layout " + shellQuote(dir / "none.json") + " -o " + shellQuote(dir / "d.json"), dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("none.json: cannot be opened for reading"), std::string::npos);
  // Neither the malformed input nor the missing one may leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "d.json"));
}

// A graph file's textures are read only from the folder named by --textures.
TEST(CliTest, TexturesOnlyFromTheFolderNamedOnTheCommandLine) {
  ScratchDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "pictures");
  fs::copy_file(std::string(ZB_TEST_DATA_DIR) + "/norvane/valid/texture.png",
                dir / "pictures/photo.png");
  Graph g;
  std::vector<node> n;
  g.addNodes(2, n);
  g.addEdge(n[0], n[1]);
  // One texture lies in the folder that is allowed later. The other is a device that yields bytes
  // without end, so a run that tried to read it whole would not finish.
  g.getProperty<StringProperty>("viewTexture")->setNodeValue(n[0], dir / "pictures/photo.png");
  g.getProperty<StringProperty>("viewTexture")->setNodeValue(n[1], "/dev/zero");
  exportGraph(g, dir / "g.json");
  const std::string layout = "layout " + shellQuote(dir / "g.json") + " -o - --format svg";
  RunResult r = norvane(layout, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // An embedded texture shows up as a symbol element in the SVG. Without the option there must be
  // none, even for the picture that exists.
  EXPECT_EQ(r.out.find("<symbol"), std::string::npos);
  r = norvane(layout + " --textures " + shellQuote(dir / "pictures"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("<symbol"), std::string::npos);
  // A folder that is missing is refused as a usage error instead of being taken as one without
  // pictures.
  r = norvane(layout + " --textures " + shellQuote(dir / "missing"), dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("missing\" is not a folder"), std::string::npos) << r.err;
}

TEST(CliTest, DashWritesTheGraphToStandardOutput) {
  ScratchDir dir;
  RunResult r = norvane("import 'Test import' file::filename=x Count=3 -o -", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  Graph g;
  std::istringstream json(r.out);
  // The whole of standard output must parse as one graph, so no message or progress may be mixed
  // into it.
  readJson(json, g);
  EXPECT_EQ(g.numberOfNodes(), 3u);
  r = norvane("import 'Test import' file::filename=x -o - --format graphml", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("<?xml", 0), 0u);
  EXPECT_NE(r.out.find("<graphml"), std::string::npos);
  // Pictures and maps go through the same stream as every other format.
  r = norvane("import 'Test import' file::filename=x -o - --format png", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // These are the first six bytes of the PNG signature. They include a carriage return and a line
  // feed, so a stream that translated line ends would break them.
  EXPECT_EQ(r.out.rfind("\x89PNG\r\n", 0), 0u);
  r = norvane("import 'Test import' file::filename=x -o - --format html", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("<!DOCTYPE html>", 0), 0u);
  // With a dash as the output, no file of that name and no temporary file may appear in the
  // folder.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);  // only the captured stdout and stderr
}

TEST(CliTest, LayoutReadsEveryGraphFormatItWrites) {
  ScratchDir dir;
  for (const char* ext : {"json", "graphml", "gexf"}) {
    SCOPED_TRACE(ext);
    const std::string in = shellQuote(dir / (std::string("g.") + ext));
    // The same path serves as the output of the import and the input of the layout, and its
    // extension alone tells both commands the format.
    ASSERT_EQ(norvane("import 'Test import' file::filename=x Count=4 -o " + in, dir).status, 0);
    RunResult r = norvane("layout " + in + " seed=3 -o -", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    Graph g;
    std::istringstream json(r.out);
    readJson(json, g);
    EXPECT_EQ(g.numberOfNodes(), 4u);
    // Label and node count show that the format carried the graph over; the two positions show
    // that the layout then ran.
    EXPECT_EQ(g.getProperty<StringProperty>("viewLabel")->getNodeValue(node(2)), "node 2");
    auto* layout = g.getProperty<LayoutProperty>("viewLayout");
    EXPECT_NE(layout->getNodeValue(node(0)), layout->getNodeValue(node(3)));
  }
  // No g.dot was written, yet the message is about the format and the status is 2: the extension
  // is judged before the file is opened.
  RunResult r = norvane("layout " + shellQuote(dir / "g.dot") + " -o -", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("(use .json, .graphml, .gexf)"), std::string::npos) << r.err;
}

TEST(CliTest, LayoutTakesTheParametersOfTheLayout) {
  ScratchDir dir;
  std::string in = shellQuote(std::string(ZB_TEST_DATA_DIR) + "/norvane/valid/structure-only.json");
  // Runs the command anew for each call and returns where node 5 ended up, so equal results cannot
  // come from state kept within a process.
  auto positions = [&](const std::string& parameters) {
    RunResult r = norvane("layout " + in + " " + parameters + " -o -", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    Graph g;
    std::istringstream json(r.out);
    readJson(json, g);
    return g.getProperty<LayoutProperty>("viewLayout")->getNodeValue(node(5));
  };
  // The same seed must repeat the position exactly, and another seed must change it, which shows
  // that the parameter reaches the layout.
  EXPECT_EQ(positions("seed=5"), positions("seed=5"));
  EXPECT_NE(positions("seed=5"), positions("seed=1"));
  Coord wide = positions("'unit edge length=100'");
  EXPECT_NE(wide, positions("'unit edge length=10'"));
  // Zero is a valid number, so it passes the check of the command line, and the layout itself
  // refuses it: status 1, not 2.
  RunResult r = norvane("layout " + in + " 'unit edge length=0' -o -", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\"unit edge length\" must be a positive number"), std::string::npos);
}

TEST(CliTest, LayoutThreadsChangeNothingInTheDrawing) {
  // A grid big enough for the layout to share its work out over the threads.
  ScratchDir dir;
  // 80 by 80 makes 6,400 nodes and 2 * 80 * 79 = 12,640 edges.
  const unsigned side = 80;
  {
    // The stream lives in a block of its own, so the file is flushed and closed before the command
    // reads it.
    std::ofstream g(dir / "grid.json");
    g << "{\"nodes\": [";
    for (unsigned v = 0; v < side * side; ++v) g << (v ? ", " : "") << v;
    g << "], \"edges\": [";
    unsigned id = 0;
    auto edge = [&](unsigned u, unsigned v) {
      if (id != 0) g << ", ";
      g << "{\"id\": " << id << ", \"source\": " << u << ", \"target\": " << v << "}";
      ++id;
    };
    for (unsigned v = 0; v < side * side; ++v) {
      // Nodes are numbered row by row. The last of a row has no right neighbour: for v = 79, 79 %
      // 80 + 1 is 80, so no edge wraps round to node 80. The nodes of the last row have none
      // below.
      if (v % side + 1 < side) edge(v, v + 1);
      if (v + side < side * side) edge(v, v + side);
    }
    g << "], \"properties\": []}";
  }
  const std::string in = shellQuote(dir / "grid.json");
  const RunResult one = norvane("layout " + in + " threads=1 -o -", dir);
  ASSERT_EQ(one.status, 0) << one.err;
  // The number of threads can come as a parameter of the layout, as an option of the command, or
  // as both, and 0 is accepted in either place.
  for (const char* threads : {"threads=6", "--threads 3", "--threads 0 threads=0"}) {
    SCOPED_TRACE(threads);
    const RunResult r = norvane("layout " + in + " " + std::string(threads) + " -o -", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // Compares the output byte for byte. With a plain truth test a failure does not print two
    // drawings of thousands of nodes.
    EXPECT_TRUE(r.out == one.out);
  }
  for (const char* bad : {"--threads x", "--threads ''", "--threads -1"}) {
    SCOPED_TRACE(bad);
    const RunResult r = norvane("layout " + in + " " + bad + " -o -", dir);
    EXPECT_EQ(r.status, 2);
    // Nothing may reach standard output, so the value is checked before any work starts.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("norvane: --threads must be "), std::string::npos) << r.err;
  }
}

// A step of the test import that waits 1.3 s: long enough to be drawn, the steps after it too
// short to be.
TEST(CliTest, ProgressIsDrawnOnlyOnATerminalAndWipedBeforeTheSummary) {
  ScratchDir dir;
  // Only the test import, so that no broken library speaks up.
  std::filesystem::create_directory(dir / "plugins");
  std::filesystem::create_symlink(std::string(NORVANE_TEST_PLUGIN_DIR) + "/testimport.so",
                                  dir / "plugins/testimport.so");
  const std::string out = shellQuote(dir / "g.json");
  // Built by hand because norvane() would name the folder that also holds the broken libraries,
  // and their messages would spoil the exact comparison of standard error below.
  const std::string import = std::string(NORVANE_BINARY) + " --plugins " +
                             shellQuote(dir / "plugins") +
                             " import 'Test import' file::filename=x Pause=1300 -o " + out;
  const std::string summary = "3 nodes, 2 edges \u2192 " + (dir / "g.json") + "\n";

  const RunResult plain = testing::run(import, dir);
  EXPECT_EQ(plain.status, 0);
  // Standard error is a file here, so it must hold the summary and nothing else, despite the long
  // step.
  EXPECT_EQ(plain.err, summary);

  // Skipping ends the test at this point, so all the checks below run only where script(1) works.
  if (!testing::commandWorks("script -q -e -c true /dev/null </dev/null"))
    GTEST_SKIP() << "no script(1) for a pseudo-terminal";
  // script(1) runs the command on a pseudo-terminal and copies what it wrote to its output.
  const auto onTerminal = [&](const std::string& flags) {
    // The command sees a terminal on both of its streams, so what it writes to standard error
    // arrives in the out field, mixed with its standard output. The input comes from /dev/null so
    // that nothing waits for keys.
    return testing::run("script -q -e -c " + shellQuote(import + flags) + " /dev/null </dev/null",
                        dir);
  };
  const RunResult drawn = onTerminal("");
  EXPECT_EQ(drawn.status, 0);
  // A carriage return and the erase sequence go before the text, so each drawing replaces the line
  // before it.
  const size_t bar = drawn.out.find("\r\033[Kwaiting ");
  ASSERT_NE(bar, std::string::npos) << drawn.out;
  // The step lasts 1.3 s, so the elapsed time must have reached a full second while it was drawn.
  EXPECT_NE(drawn.out.find(" 1 s", bar), std::string::npos) << drawn.out;
  const size_t wiped = drawn.out.rfind("\r\033[K");
  ASSERT_NE(wiped, std::string::npos);
  // Takes what follows the last wipe, whose sequence is 4 characters long. Only the summary may be
  // left there; a bar still standing would contain the name of the step.
  const std::string after = drawn.out.substr(wiped + 4);
  EXPECT_EQ(after.find("waiting"), std::string::npos) << after;
  EXPECT_NE(after.find("3 nodes, 2 edges"), std::string::npos) << after;
  EXPECT_EQ(drawn.out.find("building"), std::string::npos) << drawn.out;
  EXPECT_EQ(drawn.out.find("writing"), std::string::npos) << drawn.out;

  const RunResult quiet = onTerminal(" -q");
  EXPECT_EQ(quiet.status, 0);
  // Quiet drops the summary as well as the bar, even on a terminal.
  EXPECT_EQ(quiet.out, "");

  // Asked for, each step's time is written wherever standard error goes.
  const RunResult timed = testing::run("NORVANE_TIMINGS=1 " + import + " -q", dir);
  EXPECT_EQ(timed.status, 0);
  // Only the whole second is compared, since the step takes 1.3 s and a little more on a busy
  // machine.
  EXPECT_NE(timed.err.find("norvane: timing: waiting 1."), std::string::npos) << timed.err;
  for (const std::string& step :
       std::vector<std::string>{"import", "building", "writing " + (dir / "g.json")})
    EXPECT_NE(timed.err.find("norvane: timing: " + step + " "), std::string::npos) << step;
}

}  // namespace
}  // namespace nrv
