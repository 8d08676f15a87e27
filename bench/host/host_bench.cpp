// Time and peak memory of a graph of a million nodes and edges with ten properties: building
// it, writing each text format, and reading the JSON back; then cutting a graph with hubs down to
// a tenth of its nodes one delete at a time and in bulk.
//
//   host_bench [NODES] [OUTDIR]     (defaults: 1000000 and /tmp)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "norvane/graph/graph.h"
#include "norvane/io/export.h"

namespace {

// KiB on Linux, turned into MiB. The mark covers the process so far and never drops, so each row
// includes the peaks of the rows before it.
double peakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

template <class F>
double seconds(F&& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Co-authorship-like contents: labels, keys, years, colours, positions, lists.
void build(nrv::Graph& g, unsigned n) {
  // Keeps the new nodes by index, for the edge loop to pick its ends from.
  std::vector<nrv::node> nodes;
  g.addNodes(n, nodes);
  auto* label = g.getProperty<nrv::StringProperty>("viewLabel");
  auto* key = g.getProperty<nrv::StringProperty>("key");
  auto* title = g.getProperty<nrv::StringProperty>("title");
  auto* year = g.getProperty<nrv::IntegerProperty>("year");
  auto* shape = g.getProperty<nrv::IntegerProperty>("viewShape");
  auto* color = g.getProperty<nrv::ColorProperty>("viewColor");
  auto* layout = g.getProperty<nrv::LayoutProperty>("viewLayout");
  auto* kevra = g.getProperty<nrv::BooleanProperty>("from Kevra");
  auto* authors = g.getProperty<nrv::StringVectorProperty>("authors");
  auto* ranks = g.getProperty<nrv::IntegerVectorProperty>("Kevra authors");
  shape->setAllNodeValue(4);
  // A fixed seed gives the same sequence of numbers in every run, which keeps timings comparable.
  unsigned long long seed = 42;
  auto next = [&seed] {
    // A linear congruential step that wraps modulo 2^64. The shift keeps the upper 31 bits, since
    // the low bits of such a generator repeat after short periods.
    return (seed = seed * 6364136223846793005ULL + 1442695040888963407ULL) >> 33;
  };
  for (unsigned i = 0; i < n; ++i) {
    nrv::node v = nodes[i];
    label->setNodeValue(v, "Author " + std::to_string(i));
    key->setNodeValue(v, "key" + std::to_string(i));
    // The differing moduli leave several properties set on only some nodes: node 6 gets a title
    // and authors, but no colour, flag or ranks of its own.
    if (i % 2 == 0) title->setNodeValue(v, "On the theory of graphs, part " + std::to_string(i));
    year->setNodeValue(v, 1950 + static_cast<int>(next() % 75));
    if (i % 7 == 0) color->setNodeValue(v, nrv::Color::Beige);
    // Coordinates run from 0 to 9999.9 in steps of 0.1.
    layout->setNodeValue(v, nrv::Coord(static_cast<float>(next() % 100000) / 10.f,
                                       static_cast<float>(next() % 100000) / 10.f));
    if (i % 10 == 0) kevra->setNodeValue(v, true);
    if (i % 3 == 0) authors->setNodeValue(v, {"A. Author", "B. Writer"});
    if (i % 5 == 0) ranks->setNodeValue(v, {0, 2});
  }
  for (unsigned i = 0; i < n; ++i) {
    // One edge leaves each node for a random target, so loops and parallel edges can occur. With
    // `n` at 0 the body never runs and the modulo never divides by zero.
    nrv::edge e = g.addEdge(nodes[i], nodes[next() % n]);
    year->setEdgeValue(e, 2000 + static_cast<int>(i % 20));
  }
}

// Three edges a node, each to one of the first thousandth of the nodes: hubs of long lists, as
// the most prolific authors of a co-author network have.
void buildHubs(nrv::Graph& g, unsigned n) {
  std::vector<nrv::node> nodes;
  g.addNodes(n, nodes);
  auto* weight = g.getProperty<nrv::DoubleProperty>("weight");
  unsigned long long seed = 7;
  const unsigned hubs = std::max(1u, n / 1000);
  for (unsigned i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      weight->setEdgeValue(g.addEdge(nodes[i], nodes[(seed >> 33) % hubs]), 1.0 + k);
    }
}

// What stays: every tenth node, the hubs among them.
std::vector<nrv::node> leftOut(const nrv::Graph& g) {
  std::vector<nrv::node> gone;
  for (nrv::node v : g.nodes())
    if (v.id % 10 != 0) gone.push_back(v);
  return gone;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned n = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
  std::string dir = argc > 2 ? argv[2] : "/tmp";
  nrv::Graph g;
  std::printf("graph: %u nodes, %u edges, 10 properties\n", n, n);
  double built = seconds([&] { build(g, n); });
  std::printf("%-16s %8.2f s  peak %7.1f MiB\n", "build", built, peakMiB());
  for (const char* ext : {"json", "graphml", "gexf", "dot"}) {
    std::string path = dir + "/host_bench." + ext;
    double t = seconds([&] { nrv::exportGraph(g, path); });
    std::printf("%-16s %8.2f s  peak %7.1f MiB  %7.1f MB\n", (std::string("write ") + ext).c_str(),
                t, peakMiB(), std::filesystem::file_size(path) / 1e6);
  }
  nrv::Graph back;
  double t = seconds([&] { nrv::readJsonFile(dir + "/host_bench.json", back); });
  std::printf("%-16s %8.2f s  peak %7.1f MiB\n", "read json", t, peakMiB());
  for (const char* ext : {"json", "graphml", "gexf", "dot"})
    std::filesystem::remove(dir + "/host_bench." + ext);
  {
    nrv::Graph one, bulk;
    buildHubs(one, n);
    buildHubs(bulk, n);
    const std::vector<nrv::node> gone = leftOut(one);
    // One at a time as a careful caller would: the links in id order, then the nodes.
    const double single = seconds([&] {
      std::vector<char> going(one.nodeIdBound(), 0);
      for (nrv::node v : gone) going[v.id] = 1;
      for (nrv::edge e : std::vector<nrv::edge>(one.edges()))
        if (going[one.source(e).id] || going[one.target(e).id]) one.delEdge(e);
      for (nrv::node v : gone) one.delNode(v);
    });
    const double together = seconds([&] { bulk.delNodes(gone); });
    std::printf("%-16s %8.2f s  (%u nodes and %u edges left)\n", "cut one by one", single,
                one.numberOfNodes(), one.numberOfEdges());
    std::printf("%-16s %8.2f s  (%u nodes and %u edges left)\n", "cut in bulk", together,
                bulk.numberOfNodes(), bulk.numberOfEdges());
  }
  return back.numberOfNodes() == n ? 0 : 1;
}
