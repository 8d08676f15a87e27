// End-to-end tests of the co-authorship options of "norvane import" and "norvane analyse".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scratchdir.h"
#include "shellquote.h"
#include "testfiles.h"

namespace {

using nlohmann::json;

using zbtest::shellQuote;
using zbtest::slurp;

// Each test builds a command line, runs the real program through the shell and then inspects the
// files it wrote. import() only composes the argument text; nothing runs until that text is handed
// to norvane(). GoogleTest makes a fresh fixture object for each test, so tests share no directory
// and no error text.
class CoauthorsCliTest : public ::testing::Test {
 protected:
  // The result is unquoted: wrap it in shellQuote when it goes into a command, but use it bare
  // when looking for it in the program's messages.
  std::string path(const std::string& name) const { return dir_ / name; }
  // Runs norvane with `args`; returns the exit status and keeps standard error.
  int norvane(const std::string& args) {
    const std::string err = path("stderr.txt");
    // `args` goes in unquoted so that it can hold many words. Callers must therefore quote any
    // value with a space or a shell character themselves.
    const std::string command = shellQuote(ZB_NORVANE_CLI) + " --plugins " +
                                shellQuote(ZB_PLUGIN_DIR) + " " + args + " >/dev/null 2>" +
                                shellQuote(err);
    // std::system returns a wait status, not an exit code, so it has to be unpacked with the
    // macros below. A shell that did not exit normally gives -1, which matches none of the codes
    // the tests expect.
    const int raw = std::system(command.c_str());
    errors = slurp(err);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  // Composes an import of the coauthors.bib fixture. `options` is inserted as it stands and may
  // hold further -o outputs, which then come before `out`. An `out` of "-" is passed through as it
  // is; any other name is placed in the scratch directory.
  std::string import(const std::string& options, const std::string& out,
                     const std::string& mode = "Authors") {
    // Each plug-in parameter is one shell word of the form name=value. Names such as "Nodes to
    // import" contain spaces, so the whole pair is quoted, not just the value.
    return "import BibTeX " +
           shellQuote("file::filename=" + std::string(ZB_TEST_DATA_DIR) +
                      "/ImportBibTeX/valid/coauthors.bib") +
           " " + shellQuote("Nodes to import=" + mode) + " " + options + " -o " +
           (out == "-" ? out : shellQuote(path(out)));
  }

  // Standard error of the latest run only: each norvane() call replaces it, so check it before
  // starting the next run.
  std::string errors;

 private:
  zbtest::ScratchDir dir_;
};

// Node values of one property by "name".
std::map<std::string, json> byName(const json& g, const std::string& property) {
  // Names are collected in a pass of their own because the properties come as a list, and the
  // wanted one may stand before "name". The result is keyed by name, so two nodes of the same name
  // would leave one entry, that of the later node. An unknown property gives an empty map.
  std::map<std::string, json> names, out;
  for (const json& p : g["properties"]) {
    if (p["name"] == "name")
      for (auto it = p["nodes"].begin(); it != p["nodes"].end(); ++it) names[it.key()] = *it;
  }
  for (const json& p : g["properties"]) {
    if (p["name"] != property) continue;
    for (const json& id : g["nodes"]) {
      // Node ids are numbers in "nodes" but string keys inside a property, hence the conversion.
      const std::string k = std::to_string(id.get<unsigned>());
      // A property lists only some nodes by id; the others take its default. The contains() check
      // is required, since operator[] on a const json must not be given a missing key.
      out[names[k].get<std::string>()] = p["nodes"].contains(k) ? p["nodes"][k] : p["nodeDefault"];
    }
  }
  return out;
}

// The fixture holds four papers, of three, two, two and one authors. The trio gives three links,
// one pair repeats a link of the trio and the other adds Dee's, which makes 4 edges among 4
// authors.
TEST_F(CoauthorsCliTest, ImportMakesTheNetworkWithSingleAuthorPapers) {
  ASSERT_EQ(norvane(import("--coauthors --communities", "net.json")), 0) << errors;
  const json g = json::parse(slurp(path("net.json")));
  EXPECT_EQ(g["directed"], false);
  EXPECT_EQ(g["nodes"].size(), 4u);
  EXPECT_EQ(g["edges"].size(), 4u);
  // A missing author makes at() throw, which fails the test just as a wrong count would.
  const auto papers = byName(g, "papers");
  EXPECT_EQ(papers.at("Ann Smith"), 3);  // "Authors" asked, but a3 counts
  EXPECT_EQ(papers.at("Dee Fox"), 1);
  EXPECT_EQ(byName(g, "first year").at("Bob Jones"), 1999);
  for (const auto& [name, community] : byName(g, "community")) EXPECT_GE(community, 1) << name;
  for (const auto& [name, position] : byName(g, "viewLayout")) EXPECT_EQ(position.size(), 3u);
  // byName is empty for a property that does not exist, so the size also shows that PageRank was
  // stored.
  EXPECT_EQ(byName(g, "pagerank").size(), 4u);
  for (const json& p : g["properties"]) EXPECT_NE(p["name"], "from Kevra");  // no laboratory notes
}

// Checks that properties set by the import on authors survive the step that turns the graph into a
// network.
TEST_F(CoauthorsCliTest, LaboratoryPropertiesStayWithTheirAuthors) {
  ASSERT_EQ(norvane("import BibTeX " +
                    shellQuote("file::filename=" + std::string(ZB_TEST_DATA_DIR) +
                               "/ImportBibTeX/valid/kevra.bib") +
                    " --coauthors -o " + shellQuote(path("net.json"))),
            0)
      << errors;
  const json g = json::parse(slurp(path("net.json")));
  unsigned members = 0, teams = 0;
  // Adds booleans as 0 or 1, so the sum is the number of authors marked true.
  for (const auto& [name, member] : byName(g, "from Kevra")) members += member.get<bool>();
  // Counts authors with a non-empty team, not distinct teams. Authors without one carry an empty
  // string.
  for (const auto& [name, team] : byName(g, "Kevra team"))
    teams += !team.get<std::string>().empty();
  EXPECT_EQ(members, 5u);
  EXPECT_EQ(teams, 4u);
}

// VOSviewer output is two files: the map under the name given, and the links beside it with
// "_network" added before the extension. --min-papers 2 keeps Ann and Bob, with 3 papers each, and
// drops Cy and Dee, with 1 each.
TEST_F(CoauthorsCliTest, VosviewerPairAfterFilters) {
  ASSERT_EQ(norvane(import("--coauthors --min-papers 2 --format vosviewer", "map.txt")), 0)
      << errors;
  const std::string map = slurp(path("map.txt"));
  EXPECT_EQ(map.substr(0, map.find('\n')),
            "id\tlabel\tx\ty\tcluster\tweight<Links>\tweight<Total link strength>\t"
            "weight<Documents>\tscore<Avg. pub. year>");
  // One header line and two authors.
  EXPECT_EQ(std::count(map.begin(), map.end(), '\n'), 3);
  EXPECT_NE(map.find("\tAnn Smith\t"), std::string::npos);
  // Columns are the two row ids and the link strength. Ann and Bob share two papers, each counting
  // 1 under full counting, so the strength is 2.
  EXPECT_EQ(slurp(path("map_network.txt")), "1\t2\t2\n");
}

// The import has no --coauthors here, so the saved file is the plug-in's plain author graph, and
// it is analyse that builds the network from it.
TEST_F(CoauthorsCliTest, AnalyseASavedAuthorsGraph) {
  ASSERT_EQ(norvane(import("", "authors.json")), 0) << errors;
  ASSERT_EQ(norvane("analyse " + shellQuote(path("authors.json")) +
                    " --fractional --communities louvain -o " + shellQuote(path("net.net"))),
            0)
      << errors;
  const std::string net = slurp(path("net.net"));
  // rfind with position 0 can match only at the start, so this tests for a prefix. Other tests
  // here use the same idiom.
  EXPECT_EQ(net.rfind("*Vertices 4\n", 0), 0u) << net;
  EXPECT_NE(net.find("*Edges\n"), std::string::npos);
  // With --fractional a paper of n authors adds 1/(n-1) to each of its links: the three-author
  // paper gives 1/2 and the two-author paper gives 1.
  EXPECT_NE(net.find(" 1.5\n"), std::string::npos);  // Ann and Bob: 1/2 + 1
}

// Here analyse gets a finished network instead of an author graph. Only the link between Ann and
// Bob has weight 2, so --min-weight 2 removes the other three, and --drop-isolated then removes Cy
// and Dee.
TEST_F(CoauthorsCliTest, AnalyseASavedNetworkAgain) {
  ASSERT_EQ(norvane(import("--coauthors", "net.json")), 0) << errors;
  ASSERT_EQ(norvane("analyse " + shellQuote(path("net.json")) +
                    " --min-weight 2 --drop-isolated -o " + shellQuote(path("pair.json"))),
            0)
      << errors;
  const json g = json::parse(slurp(path("pair.json")));
  // The paper counts stay at 3 after filtering: they are carried over from the saved network, not
  // recounted from the links that remain.
  EXPECT_EQ(byName(g, "papers"), (std::map<std::string, json>{{"Ann Smith", 3}, {"Bob Jones", 3}}));
  EXPECT_EQ(norvane("analyse " + shellQuote(path("net.json")) + " --years 2000: -o " +
                    shellQuote(path("x.json"))),
            2);
  EXPECT_NE(errors.find("no publications left"), std::string::npos) << errors;
}

TEST_F(CoauthorsCliTest, UsageFaults) {
  // Each case pairs the arguments with a piece of text that the message must contain, usually the
  // option at fault. The VOSviewer case names "-" because a pair of files cannot go to one stream.
  const std::pair<std::string, std::string> cases[] = {
      {import("--min-papers 2", "x.json"), "need --coauthors"},
      {import("--coauthors --years 2005:2001", "x.json"), "--years"},
      {import("--coauthors --years abc", "x.json"), "--years"},
      {import("--coauthors --communities walktrap", "x.json"), "walktrap"},
      {import("--coauthors --format vosviewer", "-"), "standard output"},
      {import("--keep-pseudo-authors", "x.json"), "need --coauthors"},
      {import("--identity first", "x.json"), "--identity"},
      {import("--summary " + shellQuote(path("s.tsv")), "x.json"), "need --coauthors"},
      {import("--map-limit 3", "x.json"), "need --coauthors"},
      {import("--coauthors --format tables --summary " + shellQuote(path("s.tsv")), "x.json"),
       "--format tables"},
      {"analyse " + shellQuote(path("missing.json")) + " -o " + shellQuote(path("x.json")),
       "missing.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // Only failure is asked for, not a particular exit status, because the cases range from bad
    // options to an input file that does not exist.
    EXPECT_NE(norvane(c.first), 0);
    EXPECT_NE(errors.find(c.second), std::string::npos) << errors;
    // The cases share one directory, so a file left by one case would make the later ones fail
    // too; look at the first failure.
    EXPECT_FALSE(std::filesystem::exists(path("x.json")));
  }
}

// Stricter than the usage cases: the status must be 2 and the exact message must be the first line
// of standard error. The values sit at the edges of the ranges: 4294967295 is the largest 32-bit
// unsigned number, 0 is refused for --resolution though the other minimums allow it, and ''
// reaches the program as an empty argument.
TEST_F(CoauthorsCliTest, BadOptionValuesSayWhatIsAllowed) {
  const std::pair<std::string, std::string> cases[] = {
      {"--min-papers -1", "--min-papers must be 0 or more"},
      {"--top 1.5", "--top must be a whole number"},
      {"--max-authors 99999999999", "--max-authors must be 4294967295 or less"},
      {"--min-weight -0.5", "--min-weight must be 0 or more"},
      {"--resolution 0", "--resolution must be more than 0"},
      {"--resolution nan", "--resolution must be a number"},
      {"--threads ''", "--threads must be a whole number"},
      {"--map-limit -3", "--map-limit must be 0 or more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(norvane(import("--coauthors " + c.first, "x.json")), 2);
    EXPECT_EQ(errors.rfind("norvane: " + c.second + "\n", 0), 0u) << errors;
    EXPECT_FALSE(std::filesystem::exists(path("x.json")));
  }
}

// The page's data, as the map reads it.
json mapData(const std::string& page) {
  const std::string open = "id=\"graph-data\">";
  // Start just behind the opening tag, so that the slice holds only JSON.
  const size_t start = page.find(open) + open.size();
  // The data ends at the first closing script tag after the start, so the JSON itself must never
  // contain that tag literally. Malformed JSON throws and fails the test.
  return json::parse(page.substr(start, page.find("</script>", start) - start));
}

// The summary file of the hand-counted fixture, and the same sections in the map.
TEST_F(CoauthorsCliTest, SummaryFileAndMap) {
  // The options already hold one -o for the map; import() appends a second for n.json, so a single
  // run produces the summary, the map and the network.
  ASSERT_EQ(norvane(import("--coauthors --communities --summary " + shellQuote(path("s.tsv")) +
                               " -o " + shellQuote(path("map.html")),
                           "n.json")),
            0)
      << errors;
  const std::string tsv = slurp(path("s.tsv"));
  // Sections are separated by a blank line, so this is the first one. The figures follow from the
  // fixture: 1 of 4 papers is 25.0%, the 8 authorships less the single-author one spread over 3
  // papers give 7/3 = 2.33, and 4 links with two ends each over 4 authors give a mean of 2.00.
  EXPECT_EQ(tsv.substr(0, tsv.find("\n\n")),
            "Summary\tValue\nPublications\t4\nAuthors\t4\nAuthorships\t8\n"
            "Single-author papers\t1 (25.0%)\n"
            "Collaboration index (authors per multi-author paper)\t2.33\nLinks\t4\n"
            "Mean co-authors\t2.00\nComponents\t1\nLargest component\t4 authors (100.0%)");
  EXPECT_NE(tsv.find("\n\nAuthor\tPapers\nAnn Smith\t3\nBob Jones\t3\nCy Lee\t1\n"),
            std::string::npos)
      << tsv;
  // A community takes its name from members, here Ann and Bob.
  EXPECT_NE(tsv.find("\n\nCommunity\tName\tAuthors\tPapers\n1\tAnn Smith, Bob Jones"),
            std::string::npos)
      << tsv;
  const json data = mapData(slurp(path("map.html")));
  // The same three sections as in the file: the summary, the authors and the communities.
  ASSERT_EQ(data["summary"].size(), 3u);
  EXPECT_EQ(data["summary"][0]["heading"], "Summary");
  EXPECT_EQ(data["summary"][0]["columns"], json::array({"Summary", "Value"}));
  // Cells are strings in the map's data, counts included, so the 4 is compared as text.
  EXPECT_EQ(data["summary"][0]["rows"][0], json::array({"Publications", "4"}));
  EXPECT_EQ(data["summary"][1]["rows"].size(), 4u);
  // The notice appears only when authors are left out of the map.
  EXPECT_FALSE(data.contains("notice"));
  // A summary that cannot be written stops the run before any output.
  std::filesystem::remove(path("map.html"));
  // The directory no/such does not exist, so the summary cannot be opened. The earlier map was
  // removed first; otherwise the check that map.html is absent would find the old file.
  EXPECT_EQ(
      norvane(import("--coauthors --summary " + shellQuote(path("no/such/s.tsv")), "map.html")), 4);
  EXPECT_NE(errors.find("s.tsv: cannot be written"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(path("map.html")));
}

// The network's picture names its communities in its legend, as the map does.
TEST_F(CoauthorsCliTest, PictureLegendNamesTheCommunities) {
  ASSERT_EQ(
      norvane(import("--coauthors --communities -o " + shellQuote(path("n.graphml")), "n.svg")), 0)
      << errors;
  // GraphML keeps the names as "community label".
  pugi::xml_document graphml;
  ASSERT_TRUE(graphml.load_string(slurp(path("n.graphml")).c_str()));
  // GraphML declares each property once as a key element, and the data elements refer to it by id,
  // so the id must be found before the values can be. local-name() matches the element whatever
  // its namespace prefix.
  const std::string key =
      graphml.select_node("//*[local-name()='key'][@attr.name='community label']")
          .node()
          .attribute("id")
          .value();
  // pugixml returns an empty string when nothing matched. Stopping here keeps the count below from
  // comparing against an empty key.
  ASSERT_FALSE(key.empty());
  size_t named = 0;
  for (auto d : graphml.select_nodes("//*[local-name()='data']"))
    named += d.node().attribute("key").value() == key &&
             std::string(d.node().child_value()) == "Ann Smith, Bob Jones";
  // All four authors are in one community, and each carries its name.
  EXPECT_EQ(named, 4u);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(slurp(path("n.svg")).c_str()));
  std::vector<std::string> rows;
  for (auto t : doc.select_nodes("//g[@class='legend']/g/text"))
    rows.push_back(t.node().child_value());
  // The 4 in brackets is the number of members. The range runs from the single paper of Cy or Dee
  // to the three of Ann or Bob.
  EXPECT_EQ(rows, (std::vector<std::string>{"1. Ann Smith, Bob Jones (4)",
                                            "Disc area: papers (1 to 3)"}));
}

// --map-limit cuts the map alone down to the authors with most papers; 0 shows everyone.
TEST_F(CoauthorsCliTest, MapLimitCutsTheMapOnly) {
  ASSERT_EQ(norvane(import("--coauthors --map-limit 3 -o " + shellQuote(path("map.html")) + " -o " +
                               shellQuote(path("n.graphml")),
                           "n.json")),
            0)
      << errors;
  const json data = mapData(slurp(path("map.html")));
  EXPECT_EQ(data["nodes"]["count"], 3);
  // The map stores nodes by column: "label" is one array with an entry per node, beside a separate
  // "count".
  std::set<std::string> shown(data["nodes"]["label"].begin(), data["nodes"]["label"].end());
  // Cy and Dee tie at one paper each for the third place; the expected result is that Cy stays.
  EXPECT_EQ(shown, (std::set<std::string>{"Ann Smith", "Bob Jones", "Cy Lee"}));
  // The three authors shown are those of the three-author paper, so all their links remain. Dee's
  // one link goes with Dee, which is the 1 author and 1 link of the notice.
  EXPECT_EQ(data["edges"]["count"], 3);
  EXPECT_EQ(data["notice"],
            "Only the 3 authors with most papers of the largest component are shown; 1 author "
            "and 1 link are left out. Use --map-limit to change this.");
  EXPECT_NE(errors.find("note: " + path("map.html") + ": Only the 3 authors"), std::string::npos)
      << errors;
  // The other outputs and the summary line are of the whole network.
  EXPECT_EQ(json::parse(slurp(path("n.json")))["nodes"].size(), 4u);
  const std::string graphml = slurp(path("n.graphml"));
  size_t nodes = 0;
  // The increment steps past the match just found; without it find would return the same position
  // for ever.
  for (size_t at = 0; (at = graphml.find("<node ", at)) != std::string::npos; ++at) ++nodes;
  EXPECT_EQ(nodes, 4u);
  EXPECT_NE(errors.find("4 nodes, 4 edges"), std::string::npos) << errors;
  // Runs again with the map as the only output, this time without a limit.
  ASSERT_EQ(norvane(import("--coauthors --map-limit 0", "map.html")), 0) << errors;
  EXPECT_EQ(mapData(slurp(path("map.html")))["nodes"]["count"], 4);
  EXPECT_FALSE(mapData(slurp(path("map.html"))).contains("notice"));
}

// One run writes every output asked for, each in its own format, the VOSviewer pair among them.
TEST_F(CoauthorsCliTest, SeveralOutputsOfOneRun) {
  // --format vosviewer shapes map.txt only; the .json and .graphml outputs keep the formats of
  // their extensions.
  ASSERT_EQ(norvane(import("--coauthors --format vosviewer -o " + shellQuote(path("n.graphml")) +
                               " -o " + shellQuote(path("map.txt")),
                           "n.json")),
            0)
      << errors;
  EXPECT_EQ(json::parse(slurp(path("n.json")))["nodes"].size(), 4u);
  EXPECT_NE(slurp(path("n.graphml")).find("<graphml"), std::string::npos);
  EXPECT_EQ(slurp(path("map.txt")).rfind("id\tlabel", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(path("map_network.txt")));
  EXPECT_NE(errors.find("n.graphml, " + path("map.txt")), std::string::npos) << errors;
  // The same path comes once from the options and once from import(), which is refused as a usage
  // fault with status 2.
  EXPECT_EQ(norvane(import("--coauthors -o " + shellQuote(path("n.json")), "n.json")), 2);
  EXPECT_NE(errors.find("named twice"), std::string::npos) << errors;
}

// A paper of many authors counts for each of them but links none by default, and says so.
TEST_F(CoauthorsCliTest, LargeAuthorListsMakeNoLinksUnlessAsked) {
  std::string many;
  // Builds 30 distinct authors. The letters repeat after 26, so the number is what keeps them
  // apart: k = 0 ends in a0 and k = 26 in a26.
  for (int k = 0; k < 30; ++k)
    many += (k ? " and " : "") + std::string("A. Member") + char('a' + k % 26) + std::to_string(k);
  const std::string bib = path("many.bib");
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before the program reads it.
  std::ofstream(bib) << "@misc{big, author = {" << many << "}, year = 2000}\n"
                     << "@misc{two, author = {Ann Lee and Bob Cy}, year = 2001}\n";
  const std::string run = "import BibTeX " + shellQuote("file::filename=" + bib) + " --coauthors ";
  ASSERT_EQ(norvane(run + "-o " + shellQuote(path("n.json"))), 0) << errors;
  json net = json::parse(slurp(path("n.json")));
  EXPECT_EQ(net["nodes"].size(), 32u) << "every author still counts";
  // Only the two-author paper makes a link, since 30 authors exceed the default limit of 25.
  EXPECT_EQ(net["edges"].size(), 1u);
  EXPECT_NE(errors.find("1 paper of more than 25 authors without links"), std::string::npos)
      << errors;
  ASSERT_EQ(norvane(run + "--max-authors 0 -o " + shellQuote(path("n.json"))), 0) << errors;
  // With no limit, 30 authors make 30 * 29 / 2 = 435 pairs, and the two-author paper adds one:
  // 436.
  EXPECT_EQ(json::parse(slurp(path("n.json")))["edges"].size(), 30u * 29u / 2u + 1u);
  EXPECT_EQ(errors.find("without links"), std::string::npos) << errors;
  // A saved network is filtered again without a word about the default.
  ASSERT_EQ(norvane("analyse " + shellQuote(path("n.json")) + " -o " + shellQuote(path("m.json"))),
            0)
      << errors;
}

// Full first names by default in the network, pseudo-authors counted, and the report.
TEST_F(CoauthorsCliTest, AuthorIdentityOnTheCommandLine) {
  const std::string bib = path("ids.bib");
  // The three Kim spellings share the initial J, so they are one author by initials and three by
  // full name. The pseudo-author occurs once in each entry, once in braces, which gives the 3
  // authorships reported below.
  std::ofstream(bib) << "@misc{a, author = {Jinsu Kim and Anonymous}, year = 2000}\n"
                        "@misc{b, author = {Jeongsu Kim and J. Kim and {Anonymous}}, year = 2001}\n"
                        "@misc{c, author = {Anonymous}, year = 2002}\n";
  const std::string file = shellQuote("file::filename=" + bib);
  // Returns the author names of a fresh import, in sorted order because byName gives a std::map.
  // It uses EXPECT because ASSERT returns without a value, which a lambda returning a vector
  // cannot do.
  auto names = [&](const std::string& options) {
    std::vector<std::string> out;
    EXPECT_EQ(
        norvane("import BibTeX " + file + " " + options + " -o " + shellQuote(path("g.json"))), 0)
        << errors;
    for (const auto& [name, papers] : byName(json::parse(slurp(path("g.json"))), "papers"))
      out.push_back(name);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names("--coauthors"), (Names{"J. Kim", "Jeongsu Kim", "Jinsu Kim"}));
  EXPECT_NE(errors.find(", 3 authorships by pseudo-authors left out), "), std::string::npos)
      << errors;
  EXPECT_EQ(names("--coauthors --identity initials"), (Names{"Jinsu Kim"}));
  // The plug-in's own parameter must have the same effect as --identity initials.
  EXPECT_EQ(names("--coauthors " + shellQuote("Author identity=Initials and last name")),
            (Names{"Jinsu Kim"}));
  EXPECT_EQ(names("--coauthors --keep-pseudo-authors"),
            (Names{"Anonymous", "J. Kim", "Jeongsu Kim", "Jinsu Kim"}));
  EXPECT_EQ(errors.find("pseudo-authors"), std::string::npos) << errors;

  // The plug-in's own graph keeps the pseudo-author and matches by initials.
  ASSERT_EQ(norvane("import BibTeX " + file + " " +
                    shellQuote("Nodes to import=Authors & Publications") + " --identity-report " +
                    shellQuote(path("ids.tsv")) + " -q -o " + shellQuote(path("g.json"))),
            0)
      << errors;
  // The merged author has three spellings but only 2 papers, because two of the spellings stand on
  // the same paper and it counts once. The check column warns since two different full first names
  // fell together.
  EXPECT_EQ(slurp(path("ids.tsv")),
            "key\tlabel\tpapers\tspellings\tcheck\n"
            " Anonymous\tAnonymous\t3\tAnonymous (3)\t\n"
            "J. Kim\tJinsu Kim\t2\tJinsu Kim (1); Jeongsu Kim (1); J. Kim (1)\t"
            "may be several people (Jinsu, Jeongsu)\n");

  // A thesaurus that cannot be used stops the import before anything is written.
  std::ofstream(path("bad.txt")) << "label\treplace by\nJ. Kim Jinsu Kim\n";
  // The second line of the thesaurus has a space where the tab should be, and the message must
  // point to that line.
  EXPECT_EQ(norvane("import BibTeX " + file + " --coauthors --thesaurus " +
                    shellQuote(path("bad.txt")) + " -o " + shellQuote(path("x.json"))),
            1);
  EXPECT_NE(errors.find(path("bad.txt") + ":2: no tab"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(path("x.json")));
}

// The import behind --coauthors keeps only the fields the network reads: its outputs are those of
// the same network made from the whole saved graph, duplicates (by DOI, title and pages) and
// community names (from titles) included.
TEST_F(CoauthorsCliTest, TheNetworkOfTheFieldsItReadsIsThatOfEveryField) {
  const std::string bib = std::string(ZB_TEST_DATA_DIR) + "/ImportBibTeX/valid/duplicates.bib";
  const char* const outputs[] = {"net.json", "net.graphml", "map.html", "net.svg"};
  // Runs one route to the network and writes all reports and outputs under names marked with
  // `suffix`. For outputs the mark goes in front, "a" giving anet.json, so that the extension,
  // which selects the format, is kept.
  auto run = [&](const std::string& command, const std::string& suffix) {
    std::string args = command + " --communities --duplicates-report " +
                       shellQuote(path("dups" + suffix)) + " --summary " +
                       shellQuote(path("summary" + suffix));
    for (const char* o : outputs) args += " -o " + shellQuote(path(suffix + o));
    return norvane(args);
  };
  ASSERT_EQ(run("import BibTeX " + shellQuote("file::filename=" + bib) + " --coauthors -q", "a"), 0)
      << errors;
  // The identity must be given here: --coauthors matches by full first names by default, while the
  // plug-in alone matches by initials, and the two networks would differ for that reason. The
  // single quotes also keep the shell from acting on the ampersand.
  ASSERT_EQ(norvane("import BibTeX " + shellQuote("file::filename=" + bib) +
                    " 'Nodes to import=Authors & Publications' 'Author identity=Full first names'"
                    " -q -o " +
                    shellQuote(path("whole.json"))),
            0)
      << errors;
  // Makes sure that the whole graph really holds the extra text; otherwise the two routes would
  // not differ in what they read.
  ASSERT_NE(slurp(path("whole.json")).find("first printing"), std::string::npos);
  ASSERT_EQ(run("analyse " + shellQuote(path("whole.json")), "b"), 0) << errors;
  // Pins the content of one report, so the comparison below cannot pass on two empty files.
  EXPECT_EQ(slurp(path("dupsa")),
            "kept\tdropped\treason\ndoiA\tdoiB\tsame DOI\n"
            "titleA\ttitleB\tsame title, year and first author\n");
  for (const std::string name : {"dups", "summary"})
    EXPECT_EQ(slurp(path(name + "a")), slurp(path(name + "b"))) << name;
  // Compares whole files byte for byte, so layout and communities must come out identical on both
  // routes.
  for (const std::string o : outputs) EXPECT_EQ(slurp(path("a" + o)), slurp(path("b" + o))) << o;
}

// Reading only the fields the network reads reports what reading every field does: a dropped
// field repeated, macros used undefined in dropped fields (with their counts and first lines),
// and an error inside an entry that lists the dropped fields among those it kept.
TEST_F(CoauthorsCliTest, TheNetworkFieldsReadReportAsEveryField) {
  std::ofstream(path("r.bib"))
      << "@string{known = {Known}}\n"
         "@article{a, author = {Ann Lee and Bo Park}, title = {One}, publisher = nowhere # known,\n"
         "  note = {n}, note = {again}, year = 2001}\n"
         "@article{b, author = {Ann Lee}, title = nowhere, journal = elsewhere, year = 2002}\n"
         "@article{c, author = {Bo Park}, title = {Three}, series = {S} pages = {1--2}}\n"
         "@article{d, author = {Cy Moe and Bo Park}, title = {Four}, journal = elsewhere}\n";
  const std::string file = shellQuote("file::filename=" + path("r.bib"));
  // The last line is the summary, which tells the network from the whole graph.
  auto reports = [&](const std::string& options) {
    EXPECT_EQ(
        norvane("import BibTeX " + file + " " + options + " -o " + shellQuote(path("out.json"))),
        3);
    // Cuts off the last line. Starting at size - 2 skips the final newline, so rfind finds the one
    // before the last line: for "a\nb\n" it finds index 1 and "a\n" is kept.
    return errors.substr(0, errors.rfind('\n', errors.size() - 2) + 1);
  };
  const std::string network = reports("--coauthors");
  EXPECT_EQ(network,
            "Warning--multiple field note in a -> extra ignored-- in " + path("r.bib") +
                ", line 3\n" + path("r.bib") + ":2: undefined macro 'nowhere' (2 uses)\n" +
                path("r.bib") + ":4: undefined macro 'elsewhere' (2 uses)\n" +
                "BibTeX file parsing error: " + path("r.bib") +
                ":5:64: unexpected token: pages; entry c kept author, series, title, lost 1 "
                "field after line 5\n");
  // The full import must give the very same text, first lines and use counts included.
  EXPECT_EQ(reports("'Nodes to import=Authors & Publications'"), network);
}

// The bundled example's map (docs/map.png): its laboratory member and its plain entries are one.
TEST_F(CoauthorsCliTest, TheExampleHasOneArnoBVelt) {
  ASSERT_EQ(norvane("import BibTeX " +
                    shellQuote("file::filename=" + std::string(ZB_EXAMPLES_DIR) + "/example.bib") +
                    " --coauthors -o " + shellQuote(path("net.json"))),
            0)
      << errors;
  const auto papers = byName(json::parse(slurp(path("net.json"))), "papers");
  ASSERT_EQ(papers.count("Arno B. Velt"), 1u);
  // The count is what shows the merge: had the entries stayed apart under one label, byName would
  // show the papers of only one of them.
  EXPECT_EQ(papers.at("Arno B. Velt"), 4);
  EXPECT_EQ(papers.size(), 10u);
}

// On one thread every step takes its turn; on several the layout and PageRank run beside the
// communities. The network is the same, positions and all.
TEST_F(CoauthorsCliTest, TheNetworkDoesNotDependOnTheThreads) {
  std::vector<std::string> outputs;
  for (const char* threads : {"1", "4"}) {
    const std::string out = path(std::string("net") + threads + ".json");
    // ASSERT stops at the first failed run, so both outputs exist when they are compared after the
    // loop.
    ASSERT_EQ(
        norvane("import BibTeX " +
                shellQuote("file::filename=" + std::string(ZB_EXAMPLES_DIR) + "/example.bib") +
                " --coauthors --communities --threads " + threads + " -o " + shellQuote(out)),
        0)
        << errors;
    outputs.push_back(slurp(out));
  }
  // Confirms that positions are in the file, so the equality below covers the layout as well.
  EXPECT_NE(outputs[0].find("viewLayout"), std::string::npos);
  EXPECT_EQ(outputs[0], outputs[1]);
}

}  // namespace
