// Time and memory of each analysis step.
//
//   analysis_bench generated N [--layout] [--exports DIR] [--quick]
//       a generated co-authorship bibliography of N authors (coauthorgen.h): each step once,
//       with the process's resident memory after it and its peak so far; run one size per
//       process. --quick leaves out Louvain and betweenness.
//   analysis_bench bib FILE.bib [REPEAT]
//       the BibTeX import in "Authors & Publications" mode (itself laid out, as the command
//       does) beside the network, the filters and Leiden made from it; medians over REPEAT.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bibnet/coauthorship.h"
#include "bibnet/drawingview.h"
#include "bibnet/filters.h"
#include "coauthorgen.h"
#include "norvane/analysis/centrality.h"
#include "norvane/analysis/communities.h"
#include "norvane/analysis/igraphadapter.h"
#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/pluginloader.h"
#include "norvane/plugin/progress.h"
#include "norvane/plugin/stringcollection.h"

namespace {

using Clock = std::chrono::steady_clock;

// The clock is a steady one, so a change of the system time during a run cannot distort a
// measurement.
double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The second field of Linux's `/proc/self/statm` is the resident set in pages, hence the factor of
// the page size: 25,600 pages of 4,096 bytes give 100.0 MiB. If the file cannot be read, both
// counts stay 0 and so does the result.
double residentMib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Linux gives `ru_maxrss` in KiB, so one division yields MiB. It is a high-water mark for the
// whole process and never falls, so a step that prints the same peak as the one before it stayed
// below that peak.
double peakMib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The time is taken before the memory is read and the line printed, so neither counts towards the
// step. The flush gets the line out even if a later step ends the process.
double step(const char* name, const std::function<void()>& f) {
  auto start = Clock::now();
  f();
  const double s = seconds(start);
  std::printf("%-22s %9.3f s %9.1f MiB now %9.1f MiB peak\n", name, s, residentMib(), peakMib());
  std::fflush(stdout);
  return s;
}

// Both modes take their filters from here, so their network figures describe the same kind of cut.
bibnet::NetworkFilters benchFilters() {
  bibnet::NetworkFilters f;
  f.dropIsolated = true;
  f.largestComponent = true;
  return f;
}

// The steps run in a fixed order on one `net`: the filters shrink it in place, so communities,
// ranks, layout and exports all work on what they leave. `source` lives until the function returns
// and is part of every later memory reading.
int generated(unsigned n, bool layout, const std::string& exports, bool quick) {
  nrv::bench::GeneratedPapers papers;
  nrv::Graph source, net;
  std::printf("%u authors\n", n);
  step("generate", [&] {
    papers = nrv::bench::generatePapers(n);
    nrv::bench::buildAuthorsAndPublications(papers, source);
  });
  std::printf("%zu papers, %u author-paper links\n", papers.papers.size(), source.numberOfEdges());
  // Drops the paper lists, which the graph has replaced, before the network is measured. The line
  // above still needs their count, so this cannot move up.
  papers = {};
  step("network", [&] { bibnet::buildCoauthorship(source, net); });
  std::printf("network: %u authors, %u links\n", net.numberOfNodes(), net.numberOfEdges());
  step("filters", [&] { bibnet::applyFilters(net, benchFilters()); });
  std::printf("after filters: %u authors, %u links\n", net.numberOfNodes(), net.numberOfEdges());
  nrv::analysis::CommunityResult found;
  step("leiden", [&] { found = nrv::analysis::detectCommunities(net); });
  std::printf("leiden: %u communities, modularity %.6f\n", found.communities, found.modularity);
  if (!quick) {
    step("louvain", [&] {
      nrv::analysis::CommunityOptions o;
      o.method = nrv::analysis::CommunityMethod::Louvain;
      found = nrv::analysis::detectCommunities(net, o);
    });
    std::printf("louvain: %u communities, modularity %.6f\n", found.communities, found.modularity);
  }
  step("pagerank", [&] { nrv::analysis::computePageRank(net); });
  if (!quick) {
    // Declared outside the step because the igraph comparison below needs the kind of run and its
    // number of sources.
    nrv::analysis::BetweennessRun run{};
    step("betweenness", [&] { run = nrv::analysis::computeBetweenness(net); });
    // The same number of sources through igraph, which runs on one thread.
    std::vector<unsigned> sources;
    // Spreads the sources evenly over the nodes: 4 sources on 10 nodes give 0, 2, 5 and 7. The
    // product is taken in 64 bits because 1,000 sources on 10,000,000 nodes would already overflow
    // 32. Unless the run was sampled, the list stays empty.
    for (unsigned k = 0; run.kind == nrv::analysis::BetweennessRun::Sampled && k < run.sources; ++k)
      sources.push_back(static_cast<unsigned>(uint64_t(k) * net.numberOfNodes() / run.sources));
    step("betweenness igraph", [&] { nrv::analysis::betweenness(net, sources); });
    std::printf("betweenness: %u sources\n", run.sources);
  }
  step("colours", [&] { nrv::analysis::colorByCommunity(net); });
  if (layout) {
    step("layout", [&] {
      std::string error;
      nrv::PluginProgress progress;
      net.applyPropertyAlgorithm("FM^3 (OGDF)", net.getProperty<nrv::LayoutProperty>("viewLayout"),
                                 error, &progress);
    });
  }
  if (!exports.empty()) {
    // Built once outside the steps, so no export's time includes it.
    const nrv::DrawingView view = bibnet::drawingView(net);
    for (const char* ext : {"json", "graphml", "gexf", "net"}) {
      const std::string name = std::string("export .") + ext;
      step(name.c_str(), [&] { nrv::exportGraph(net, exports + "/network." + ext, view); });
    }
    step("export vosviewer", [&] { nrv::exportVosviewer(net, exports + "/map.txt", view); });
  }
  return 0;
}

// Takes a copy because sorting reorders it. An even count yields the upper of the two middle
// values, 3 for {1, 2, 3, 4}. The list must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int bib(const std::string& path, int repeat) {
  nrv::loadPlugins(ZB_PLUGIN_DIR);
  std::vector<double> imports, networks, filters, leidens, pageranks, betweennesses, layouts;
  unsigned nodes = 0, edges = 0, communities = 0;
  double modularity = 0;
  for (int r = 0; r < repeat; ++r) {
    // Each repetition starts from empty graphs, so no pass works on an earlier one's results.
    nrv::Graph graph, net;
    nrv::DataSet data;
    data.set("file::filename", path);
    nrv::StringCollection choice("Authors;Authors & Publications;Publications");
    choice.setCurrent("Authors & Publications");
    data.set("Nodes to import", choice);
    nrv::PluginProgress progress;
    nrv::AlgorithmContext context(&graph, &data, &progress);
    // Declared after the graph, data, progress and context it was given, so it is destroyed before
    // them.
    std::unique_ptr<nrv::Plugin> plugin(
        nrv::PluginLister::instance()->getPluginObject("BibTeX", &context));
    // Casting a null pointer gives null, so the one test below covers both a missing plug-in and
    // one that is no import module.
    auto* module = dynamic_cast<nrv::ImportModule*>(plugin.get());
    if (module == nullptr) {
      std::fprintf(stderr, "the BibTeX plug-in is not in %s\n", ZB_PLUGIN_DIR);
      return 1;
    }
    // Starts after the plug-in is created, leaving loading and lookup out of the import time.
    auto start = Clock::now();
    if (!module->importGraph()) {
      std::fprintf(stderr, "import failed: %s\n", progress.getError().c_str());
      return 1;
    }
    imports.push_back(seconds(start));
    start = Clock::now();
    bibnet::buildCoauthorship(graph, net);
    networks.push_back(seconds(start));
    start = Clock::now();
    bibnet::applyFilters(net, benchFilters());
    filters.push_back(seconds(start));
    start = Clock::now();
    const nrv::analysis::CommunityResult found = nrv::analysis::detectCommunities(net);
    leidens.push_back(seconds(start));
    communities = found.communities;
    modularity = found.modularity;
    start = Clock::now();
    nrv::analysis::computePageRank(net);
    pageranks.push_back(seconds(start));
    start = Clock::now();
    nrv::analysis::computeBetweenness(net);
    betweennesses.push_back(seconds(start));
    start = Clock::now();
    std::string error;
    // Lays out the filtered network, unlike the layout inside the import, which covers the whole
    // imported graph.
    net.applyPropertyAlgorithm("FM^3 (OGDF)", net.getProperty<nrv::LayoutProperty>("viewLayout"),
                               error, &progress);
    layouts.push_back(seconds(start));
    nodes = net.numberOfNodes();
    edges = net.numberOfEdges();
  }
  // A sum of medians, not the median of the sums: passes of (1, 9), (2, 1) and (3, 2) seconds give
  // 2 + 2 = 4, though the middle total is 5.
  const double analysis = median(networks) + median(filters) + median(leidens);
  std::printf("import (Authors & Publications, with its layout) %8.3f s\n", median(imports));
  std::printf("network %.3f s + filters %.3f s + leiden %.3f s = %.3f s (%.0f%% of the import)\n",
              median(networks), median(filters), median(leidens), analysis,
              100 * analysis / median(imports));
  std::printf("then pagerank %.3f s, betweenness %.3f s, network layout %.3f s\n",
              median(pageranks), median(betweennesses), median(layouts));
  std::printf(
      "network after filters: %u authors, %u links, %u communities (modularity %.6f); peak %.1f "
      "MiB\n",
      nodes, edges, communities, modularity, peakMib());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A mode without its argument counts as no mode and ends at the usage text with status 2.
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "generated") {
    bool layout = false, quick = false;
    std::string exports;
    for (int k = 3; k < argc; ++k) {
      if (std::string(argv[k]) == "--layout") layout = true;
      if (std::string(argv[k]) == "--quick") quick = true;
      // Consumes the directory as well, so it is not examined as an option. As the last argument,
      // `--exports` has no effect.
      if (std::string(argv[k]) == "--exports" && k + 1 < argc) exports = argv[++k];
    }
    return generated(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), layout, exports,
                     quick);
  }
  // Without a count there are 3 passes; zero, a negative number or a word becomes 1, so the
  // medians always have a value.
  if (mode == "bib") return bib(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
  std::fprintf(stderr,
               "usage: analysis_bench generated N [--layout] [--exports DIR] [--quick]\n"
               "       analysis_bench bib FILE.bib [REPEAT]\n");
  return 2;
}
