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
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class CoauthorsCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("coauthors_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Runs norvane with `args`; returns the exit status and keeps standard error.
  int norvane(const std::string& args) {
    const std::string err = path("stderr.txt");
    const std::string command = quoted(ZB_NORVANE_CLI) + " --plugins " + quoted(ZB_PLUGIN_DIR) +
                                " " + args + " >/dev/null 2>" + quoted(err);
    const int raw = std::system(command.c_str());
    errors = slurp(err);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string import(const std::string& options, const std::string& out,
                     const std::string& mode = "Authors") {
    return "import BibTeX " +
           quoted("file::filename=" + std::string(ZB_TEST_DATA_DIR) +
                  "/ImportBibTeX/valid/coauthors.bib") +
           " " + quoted("Nodes to import=" + mode) + " " + options + " -o " +
           (out == "-" ? out : quoted(path(out)));
  }

  std::string errors;

 private:
  std::filesystem::path dir_;
};

// Node values of one property by "name".
std::map<std::string, json> byName(const json& g, const std::string& property) {
  std::map<std::string, json> names, out;
  for (const json& p : g["properties"]) {
    if (p["name"] == "name")
      for (auto it = p["nodes"].begin(); it != p["nodes"].end(); ++it) names[it.key()] = *it;
  }
  for (const json& p : g["properties"]) {
    if (p["name"] != property) continue;
    for (const json& id : g["nodes"]) {
      const std::string k = std::to_string(id.get<unsigned>());
      out[names[k].get<std::string>()] = p["nodes"].contains(k) ? p["nodes"][k] : p["nodeDefault"];
    }
  }
  return out;
}

TEST_F(CoauthorsCliTest, ImportMakesTheNetworkWithSingleAuthorPapers) {
  ASSERT_EQ(norvane(import("--coauthors --communities", "net.json")), 0) << errors;
  const json g = json::parse(slurp(path("net.json")));
  EXPECT_EQ(g["directed"], false);
  EXPECT_EQ(g["nodes"].size(), 4u);
  EXPECT_EQ(g["edges"].size(), 4u);
  const auto papers = byName(g, "papers");
  EXPECT_EQ(papers.at("Ann Smith"), 3);  // "Authors" asked, but a3 counts
  EXPECT_EQ(papers.at("Dee Fox"), 1);
  EXPECT_EQ(byName(g, "first year").at("Bob Jones"), 1999);
  for (const auto& [name, community] : byName(g, "community")) EXPECT_GE(community, 1) << name;
  for (const auto& [name, position] : byName(g, "viewLayout")) EXPECT_EQ(position.size(), 3u);
  EXPECT_EQ(byName(g, "pagerank").size(), 4u);
  for (const json& p : g["properties"]) EXPECT_NE(p["name"], "from Kevra");  // no laboratory notes
}

TEST_F(CoauthorsCliTest, LaboratoryPropertiesStayWithTheirAuthors) {
  ASSERT_EQ(norvane("import BibTeX " +
                    quoted("file::filename=" + std::string(ZB_TEST_DATA_DIR) +
                           "/ImportBibTeX/valid/kevra.bib") +
                    " --coauthors -o " + quoted(path("net.json"))),
            0)
      << errors;
  const json g = json::parse(slurp(path("net.json")));
  unsigned members = 0, teams = 0;
  for (const auto& [name, member] : byName(g, "from Kevra")) members += member.get<bool>();
  for (const auto& [name, team] : byName(g, "Kevra team"))
    teams += !team.get<std::string>().empty();
  EXPECT_EQ(members, 5u);
  EXPECT_EQ(teams, 4u);
}

TEST_F(CoauthorsCliTest, VosviewerPairAfterFilters) {
  ASSERT_EQ(norvane(import("--coauthors --min-papers 2 --format vosviewer", "map.txt")), 0)
      << errors;
  const std::string map = slurp(path("map.txt"));
  EXPECT_EQ(map.substr(0, map.find('\n')),
            "id\tlabel\tx\ty\tcluster\tweight<Links>\tweight<Total link strength>\t"
            "weight<Documents>");
  EXPECT_EQ(std::count(map.begin(), map.end(), '\n'), 3);
  EXPECT_NE(map.find("\tAnn Smith\t"), std::string::npos);
  EXPECT_EQ(slurp(path("map_network.txt")), "1\t2\t2\n");
}

TEST_F(CoauthorsCliTest, AnalyseASavedAuthorsGraph) {
  ASSERT_EQ(norvane(import("", "authors.json")), 0) << errors;
  ASSERT_EQ(norvane("analyse " + quoted(path("authors.json")) +
                    " --fractional --communities louvain -o " + quoted(path("net.net"))),
            0)
      << errors;
  const std::string net = slurp(path("net.net"));
  EXPECT_EQ(net.rfind("*Vertices 4\n", 0), 0u) << net;
  EXPECT_NE(net.find("*Edges\n"), std::string::npos);
  EXPECT_NE(net.find(" 1.5\n"), std::string::npos);  // Ann and Bob: 1/2 + 1
}

TEST_F(CoauthorsCliTest, AnalyseASavedNetworkAgain) {
  ASSERT_EQ(norvane(import("--coauthors", "net.json")), 0) << errors;
  ASSERT_EQ(norvane("analyse " + quoted(path("net.json")) + " --min-weight 2 --drop-isolated -o " +
                    quoted(path("pair.json"))),
            0)
      << errors;
  const json g = json::parse(slurp(path("pair.json")));
  EXPECT_EQ(byName(g, "papers"), (std::map<std::string, json>{{"Ann Smith", 3}, {"Bob Jones", 3}}));
  EXPECT_EQ(norvane("analyse " + quoted(path("net.json")) + " --years 2000: -o " +
                    quoted(path("x.json"))),
            2);
  EXPECT_NE(errors.find("no publications left"), std::string::npos) << errors;
}

TEST_F(CoauthorsCliTest, UsageFaults) {
  const std::pair<std::string, std::string> cases[] = {
      {import("--min-papers 2", "x.json"), "need --coauthors"},
      {import("--coauthors --years 2005:2001", "x.json"), "--years"},
      {import("--coauthors --years abc", "x.json"), "--years"},
      {import("--coauthors --communities walktrap", "x.json"), "walktrap"},
      {import("--coauthors --format vosviewer", "-"), "standard output"},
      {import("--keep-pseudo-authors", "x.json"), "need --coauthors"},
      {import("--identity first", "x.json"), "--identity"},
      {"analyse " + quoted(path("missing.json")) + " -o " + quoted(path("x.json")), "missing.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_NE(norvane(c.first), 0);
    EXPECT_NE(errors.find(c.second), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(path("x.json")));
  }
}

// Full first names by default in the network, pseudo-authors counted, and the report.
TEST_F(CoauthorsCliTest, AuthorIdentityOnTheCommandLine) {
  const std::string bib = path("ids.bib");
  std::ofstream(bib) << "@misc{a, author = {Jinsu Kim and Anonymous}, year = 2000}\n"
                        "@misc{b, author = {Jeongsu Kim and J. Kim and {Anonymous}}, year = 2001}\n"
                        "@misc{c, author = {Anonymous}, year = 2002}\n";
  const std::string file = quoted("file::filename=" + bib);
  auto names = [&](const std::string& options) {
    std::vector<std::string> out;
    EXPECT_EQ(norvane("import BibTeX " + file + " " + options + " -o " + quoted(path("g.json"))), 0)
        << errors;
    for (const auto& [name, papers] : byName(json::parse(slurp(path("g.json"))), "papers"))
      out.push_back(name);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names("--coauthors"), (Names{"J. Kim", "Jeongsu Kim", "Jinsu Kim"}));
  EXPECT_NE(errors.find(", 3 authorships by pseudo-authors left out \u2192 "), std::string::npos)
      << errors;
  EXPECT_EQ(names("--coauthors --identity initials"), (Names{"Jinsu Kim"}));
  EXPECT_EQ(names("--coauthors " + quoted("Author identity=Initials and last name")),
            (Names{"Jinsu Kim"}));
  EXPECT_EQ(names("--coauthors --keep-pseudo-authors"),
            (Names{"Anonymous", "J. Kim", "Jeongsu Kim", "Jinsu Kim"}));
  EXPECT_EQ(errors.find("pseudo-authors"), std::string::npos) << errors;

  // The plug-in's own graph keeps the pseudo-author and matches by initials.
  ASSERT_EQ(
      norvane("import BibTeX " + file + " " + quoted("Nodes to import=Authors & Publications") +
              " --identity-report " + quoted(path("ids.tsv")) + " -q -o " + quoted(path("g.json"))),
      0)
      << errors;
  EXPECT_EQ(slurp(path("ids.tsv")),
            "key\tlabel\tpapers\tspellings\tcheck\n"
            " Anonymous\tAnonymous\t3\tAnonymous (3)\t\n"
            "J. Kim\tJinsu Kim\t2\tJinsu Kim (1); Jeongsu Kim (1); J. Kim (1)\t"
            "may be several people (Jinsu, Jeongsu)\n");

  // A thesaurus that cannot be used stops the import before anything is written.
  std::ofstream(path("bad.txt")) << "label\treplace by\nJ. Kim Jinsu Kim\n";
  EXPECT_EQ(norvane("import BibTeX " + file + " --coauthors --thesaurus " +
                    quoted(path("bad.txt")) + " -o " + quoted(path("x.json"))),
            1);
  EXPECT_NE(errors.find(path("bad.txt") + ":2: no tab"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(path("x.json")));
}

// The bundled example's map (docs/map.png): its laboratory member and its plain entries are one.
TEST_F(CoauthorsCliTest, TheExampleHasOneArnoBVelt) {
  ASSERT_EQ(norvane("import BibTeX " +
                    quoted("file::filename=" + std::string(ZB_EXAMPLES_DIR) + "/example.bib") +
                    " --coauthors -o " + quoted(path("net.json"))),
            0)
      << errors;
  const auto papers = byName(json::parse(slurp(path("net.json"))), "papers");
  ASSERT_EQ(papers.count("Arno B. Velt"), 1u);
  EXPECT_EQ(papers.at("Arno B. Velt"), 4);
  EXPECT_EQ(papers.size(), 10u);
}

}  // namespace
