// Times one import mode in phases: reading the file alone, the whole import, and the layout.
//
// The import step is the whole import less the reading and the layout, each measured on its
// own in the same process; the figures are medians over the repetitions. Peak memory is that
// of this process, so run one mode per process.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "norvane/graph/graph.h"
#include "norvane/layout/fm3layout.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/pluginloader.h"
#include "norvane/plugin/progress.h"
#include "norvane/plugin/stringcollection.h"
#include "zelbibtex/file.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Processor time of the whole process, which a busy machine disturbs far less than the clock.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: import_phases FILE.bib MODE|read [REPEAT] [initials|full] [THREADS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string mode = argv[2];
  const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const std::string identity = argc > 4 ? argv[4] : "initials";
  if (identity != "initials" && identity != "full") {
    std::fprintf(stderr, "unknown author identity: %s\n", identity.c_str());
    return 2;
  }
  // One layout thread makes the processor time of the import step alone exact to subtract.
  if (argc > 5) nrv::FM3Layout::setDefaultThreads(static_cast<unsigned>(std::atoi(argv[5])));
  nrv::loadPlugins(ZB_PLUGIN_DIR);
  const bool layout = mode != "Publications";

  std::vector<double> reads, totals, layouts, importCpu;
  unsigned nodes = 0, edges = 0;
  for (int r = 0; r < repeat; ++r) {
    auto start = Clock::now();
    double cpu = cpuSeconds();
    {
      zelbib::File file;
      file.readFromFile(path, 0);
    }
    reads.push_back(seconds(start));
    const double readCpu = cpuSeconds() - cpu;
    if (mode == "read") continue;

    nrv::Graph graph;
    nrv::DataSet data;
    data.set("file::filename", path);
    nrv::StringCollection choice("Authors;Authors & Publications;Publications");
    if (!choice.setCurrent(mode)) {
      std::fprintf(stderr, "unknown mode: %s\n", mode.c_str());
      return 2;
    }
    data.set("Nodes to import", choice);
    nrv::StringCollection rule("Initials and last name;Full first names");
    rule.setCurrent(identity == "full" ? 1u : 0u);
    data.set("Author identity", rule);
    nrv::PluginProgress progress;
    nrv::AlgorithmContext context(&graph, &data, &progress);
    std::unique_ptr<nrv::Plugin> plugin(
        nrv::PluginLister::instance()->getPluginObject("BibTeX", &context));
    auto* module = dynamic_cast<nrv::ImportModule*>(plugin.get());
    if (module == nullptr) {
      std::fprintf(stderr, "the BibTeX plug-in is not in %s\n", ZB_PLUGIN_DIR);
      return 1;
    }
    start = Clock::now();
    cpu = cpuSeconds();
    const bool ok = module->importGraph();
    totals.push_back(seconds(start));
    const double totalCpu = cpuSeconds() - cpu;
    if (!ok) {
      std::fprintf(stderr, "import failed: %s\n", progress.getError().c_str());
      return 1;
    }
    nodes = graph.numberOfNodes();
    edges = graph.numberOfEdges();

    if (layout) {
      std::string error;
      start = Clock::now();
      cpu = cpuSeconds();
      graph.applyPropertyAlgorithm(nrv::FM3Layout::kName,
                                   graph.getProperty<nrv::LayoutProperty>("viewLayout"), error,
                                   &progress);
      layouts.push_back(seconds(start));
      importCpu.push_back(totalCpu - readCpu - (cpuSeconds() - cpu));
    } else {
      layouts.push_back(0);
      importCpu.push_back(totalCpu - readCpu);
    }
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (mode == "read") {
    std::fprintf(stderr, "mode=read read_s=%.3f peak_mib=%.1f\n", median(reads),
                 usage.ru_maxrss / 1024.0);
    return 0;
  }
  const double read = median(reads), total = median(totals), lay = median(layouts);
  std::fprintf(stderr,
               "mode=\"%s\" identity=%s nodes=%u edges=%u read_s=%.3f import_s=%.3f "
               "import_cpu_s=%.3f layout_s=%.3f total_s=%.3f peak_mib=%.1f\n",
               mode.c_str(), identity.c_str(), nodes, edges, read, total - read - lay,
               median(importCpu), lay, total, usage.ru_maxrss / 1024.0);
  return 0;
}
