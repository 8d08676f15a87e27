// Times writing the HTML map: of a saved graph (norvane JSON), or of a generated co-authorship
// network. Prints one line of JSON: nodes, edges, the median write time of five runs and the
// page's size, and the same for the GraphML of the whole graph. With --limit N the graph is first
// cut down as the command line's --map-limit does (bibnet::limitForMap), which is timed too.
//
//   map_write GRAPH.json OUT.html [--limit N]
//   map_write --generate NODES OUT.html [--limit N]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bibnet/maplimit.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"

namespace {

// Communities of sizes falling off like a power law, each a blob in the plane; papers follow a
// heavy tail, co-authors are mostly found inside one's community.
void generate(nrv::Graph& g, unsigned count) {
  // The fixed seed repeats the same draws from run to run, so timings of one size compare like
  // with like.
  std::mt19937_64 random(42);
  std::vector<nrv::node> n;
  g.addNodes(count, n);
  auto* name = g.getProperty<nrv::StringProperty>("name");
  auto* label = g.getProperty<nrv::StringProperty>("viewLabel");
  auto* papers = g.getProperty<nrv::IntegerProperty>("papers");
  auto* first = g.getProperty<nrv::IntegerProperty>("first year");
  auto* last = g.getProperty<nrv::IntegerProperty>("last year");
  auto* community = g.getProperty<nrv::IntegerProperty>("community");
  auto* color = g.getProperty<nrv::ColorProperty>("viewColor");
  auto* layout = g.getProperty<nrv::LayoutProperty>("viewLayout");
  auto* weight = g.getProperty<nrv::DoubleProperty>("weight");
  const nrv::Color palette[] = {{78, 121, 167}, {242, 142, 43}, {225, 87, 89},   {118, 183, 178},
                                {89, 161, 79},  {237, 201, 72}, {176, 122, 161}, {255, 157, 167}};
  const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa",
                             "ti", "vo", "ze", "an", "el", "or"};
  std::vector<unsigned> start{0};
  // Each community takes three quarters of the size before it, down to 1, and the last bound is
  // cut at count. For 1000 nodes the bounds run 0, 250, 437, 577, 682 and so on to 1000. Below 4
  // nodes the first size is 0, which only makes an empty first community.
  for (unsigned size = count / 4; start.back() < count; size = std::max(1u, size * 3 / 4))
    start.push_back(std::min(count, start.back() + size));
  std::normal_distribution<double> spread(0, 1);
  std::uniform_real_distribution<double> unit(0, 1);
  for (unsigned c = 0; c + 1 < start.size(); ++c) {
    const unsigned size = start[c + 1] - start[c];
    // Centres lie on a spiral whose radius grows with the square root of c, and a blob widens with
    // the square root of its size, so the density of nodes stays about even.
    const double angle = 2.39996 * c, radius = 40 * std::sqrt(c), blob = 3 * std::sqrt(size);
    for (unsigned k = start[c]; k < start[c + 1]; ++k) {
      std::string who;
      // The product wraps around at 32 bits, and its three lowest base-12 digits choose the
      // syllables: k = 1 gives digits 1, 8 and 9, hence "Lozean 1". The index at the end keeps
      // names distinct.
      for (unsigned s = 0, v = k * 2654435761u; s < 3; ++s, v /= 12) who += syllables[v % 12];
      // The syllables are lower-case ASCII, where the capital lies 32 below.
      who[0] = static_cast<char>(who[0] - 32);
      who += " " + std::to_string(k);
      name->setNodeValue(n[k], who);
      label->setNodeValue(n[k], who);
      // A draw of 0.01 gives 251 papers and 0.5 gives 2; the small addend keeps a draw of 0
      // finite.
      papers->setNodeValue(
          n[k], static_cast<int>(std::min(400.0, std::floor(std::pow(unit(random) + 1e-6, -1.2)))));
      first->setNodeValue(n[k], 1970 + static_cast<int>(unit(random) * 40));
      last->setNodeValue(n[k], first->getNodeValue(n[k]) + static_cast<int>(unit(random) * 15));
      community->setNodeValue(n[k], static_cast<int>(c) + 1);
      color->setNodeValue(n[k], palette[c % 8]);
      layout->setNodeValue(
          n[k],
          nrv::Coord(static_cast<float>(radius * std::cos(angle) + blob * spread(random)),
                     static_cast<float>(radius * std::sin(angle) + blob * spread(random)), 0));
      // About three co-authors each: two in the community, now and then one outside it.
      for (int e = 0; e < 3 && k > start[c]; ++e) {
        // Partners come from lower indices, so a community's first author starts no edge. Three
        // tries with half of them dropped leave about 1.5 edges per author, which is three when
        // counted from both ends.
        unsigned other = e < 2 || c == 0
                             ? start[c] + static_cast<unsigned>(unit(random) * (k - start[c]))
                             : static_cast<unsigned>(unit(random) * k);
        if (unit(random) < 0.5 || other == k) continue;
        // A draw of 0.1 gives 1 + floor(2.3) = 3; the addend keeps the logarithm away from 0.
        weight->setEdgeValue(g.addEdge(n[other], n[k]),
                             1 + std::floor(-std::log(unit(random) + 1e-9)));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  long limit = -1;
  if (args.size() >= 2 && args[args.size() - 2] == "--limit") {
    limit = std::stol(args.back());
    args.resize(args.size() - 2);
  }
  if (args.size() != 2 && !(args.size() == 3 && args[0] == "--generate")) {
    std::cerr << "usage: map_write GRAPH.json OUT.html [--limit N] | map_write --generate NODES "
                 "OUT.html [--limit N]\n";
    return 2;
  }
  nrv::Graph g;
  const std::string out = args.back();
  try {
    if (args.size() == 3)
      generate(g, static_cast<unsigned>(std::stoul(args[1])));
    else
      nrv::readJsonFile(args[0], g);
    // The GraphML of the whole graph, as the command line writes it before a map's cut.
    std::vector<double> graphmlMs;
    size_t graphmlBytes = 0;
    for (int run = 0; run < 5; ++run) {
      std::ostringstream buffer;
      auto t0 = std::chrono::steady_clock::now();
      nrv::writeGraphML(g, buffer);
      graphmlMs.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      graphmlBytes = buffer.str().size();
    }
    std::sort(graphmlMs.begin(), graphmlMs.end());
    double limitMs = 0;
    const unsigned before = g.numberOfNodes();
    if (limit >= 0) {
      bibnet::MapLimit l;
      l.authors = static_cast<unsigned>(limit);
      auto t0 = std::chrono::steady_clock::now();
      bibnet::limitForMap(g, l);
      limitMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    std::vector<double> ms;
    std::string page;
    for (int run = 0; run < 5; ++run) {
      std::ostringstream buffer;
      auto t0 = std::chrono::steady_clock::now();
      nrv::writeHtmlMap(g, buffer);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      if (run == 0) page = buffer.str();
    }
    std::sort(ms.begin(), ms.end());
    std::ofstream(out, std::ios::binary) << page;
    std::printf(
        "{\"before\": %u, \"nodes\": %u, \"edges\": %u, \"limitMs\": %.1f, \"writeMs\": %.1f, "
        "\"bytes\": %zu, \"graphmlMs\": %.1f, \"graphmlBytes\": %zu}\n",
        before, g.numberOfNodes(), g.numberOfEdges(), limitMs, ms[2], page.size(), graphmlMs[2],
        graphmlBytes);
  } catch (const std::exception& e) {
    std::cerr << "map_write: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
