// The co-author network of a real bibliography, laid out: its largest component keeps at least
// half of the drawing beside the many isolated authors and small groups, and the authors without
// co-authors are packed into a tenth of it at most.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string>
#include <vector>

#include "scratchdir.h"
#include "shellquote.h"
#include "testfiles.h"

namespace {

using zbtest::shellQuote;

const zbtest::Fixtures fixture("ImportBibTeX");

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  double area() const { return x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0; }
};

// Imports `bib` as its co-author network, laid out, and expects more than `fragments` components
// with the largest in at least half of the drawing's area.
void expectLargestComponentFillsHalf(const std::string& bib, size_t fragments) {
  const zbtest::ScratchDir dir;
  const std::string out = dir / "network.json";
  const std::string command = shellQuote(ZB_NORVANE_CLI) + " --plugins " +
                              shellQuote(ZB_PLUGIN_DIR) + " import BibTeX " +
                              shellQuote("file::filename=" + bib) + " --coauthors -o " +
                              shellQuote(out) + " >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && (WEXITSTATUS(raw) == 0 || WEXITSTATUS(raw) == 3));
  nlohmann::json doc;
  std::ifstream(out) >> doc;

  std::map<int, int> index;
  for (const auto& id : doc["nodes"]) index.emplace(id.get<int>(), static_cast<int>(index.size()));
  std::vector<int> parent(index.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&](int v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const auto& e : doc["edges"])
    parent[root(index.at(e["source"].get<int>()))] = root(index.at(e["target"].get<int>()));
  const nlohmann::json* layout = nullptr;
  for (const auto& p : doc["properties"])
    if (p["name"] == "viewLayout") layout = &p;
  ASSERT_NE(layout, nullptr);
  std::map<int, Box> components;
  std::map<int, int> sizes;
  for (const auto& [id, k] : index) ++sizes[root(k)];
  Box all, isolated;
  size_t alone = 0;
  for (const auto& [id, k] : index) {
    const auto it = (*layout)["nodes"].find(std::to_string(id));
    const auto& at = it != (*layout)["nodes"].end() ? *it : (*layout)["nodeDefault"];
    components[root(k)].add(at[0], at[1]);
    all.add(at[0], at[1]);
    if (sizes[root(k)] == 1) isolated.add(at[0], at[1]), ++alone;
  }
  ASSERT_GT(components.size(), fragments) << "expected a fragmented network";
  double largest = 0;
  for (const auto& c : components) largest = std::max(largest, c.second.area());
  EXPECT_GE(largest, 0.5 * all.area()) << components.size() << " components";
  ASSERT_GT(alone, fragments / 4) << "expected many authors without co-authors";
  EXPECT_LE(isolated.area(), 0.1 * all.area()) << alone << " authors without co-authors";
}

// A group of co-authors among many who wrote alone, cut from the file below.
TEST(PackingCliTest, LargestComponentFillsHalfOfRealEntries) {
  expectLargestComponentFillsHalf(fixture("real/tugboat-slice.bib"), 40);
}

TEST(SharedDataPackingCliTest, LargestComponentFillsHalfOfARealNetwork) {
  expectLargestComponentFillsHalf(zbtest::sharedData("beebe/tugboat.bib"), 100);
}

}  // namespace
