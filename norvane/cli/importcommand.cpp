// The import command: run an import plug-in on a new graph and write the graph.
#include <malloc.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <streambuf>
#include <system_error>
#include <thread>

#include "bibnet/drawingview.h"
#include "bibnet/identityreport.h"
#include "bibnet/network.h"
#include "bibnet/tables.h"
#include "bibnet/vocabulary.h"
#include "norvane/cli/analysisoptions.h"
#include "norvane/cli/commands.h"
#include "norvane/cli/importsettings.h"
#include "norvane/cli/importsummary.h"
#include "norvane/cli/output.h"
#include "norvane/cli/parameters.h"
#include "norvane/cli/progressbar.h"
#include "norvane/cli/status.h"
#include "norvane/graph/graph.h"
#include "norvane/layout/fm3layout.h"
#include "norvane/plugin/error.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "toolsupport/atomicfile.h"

namespace nrv {
namespace cli {
namespace {

// Counts what passes through to standard error, to tell whether an import reported anything;
// a progress bar on the line is wiped first so that the message stands alone.
class CountingBuffer : public std::streambuf {
 public:
  CountingBuffer(std::streambuf* target, TerminalProgress& bar) : target_(target), bar_(bar) {}
  size_t count() const { return count_; }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    before();
    ++count_;
    return target_->sputc(static_cast<char>(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    before();
    count_ += static_cast<size_t>(n);
    return target_->sputn(s, n);
  }
  int sync() override { return target_->pubsync(); }

 private:
  void before() {
    bar_.pause();
    std::cerr.flush();
  }
  std::streambuf* target_;
  TerminalProgress& bar_;
  size_t count_ = 0;
};

#if defined(__SANITIZE_ADDRESS__)
#define NRV_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define NRV_CHECKS_LEAKS 1
#endif
#endif

// Called once every output is written: the system takes a finished process's memory back at
// once, where freeing millions of nodes and values one by one takes a second. Sanitizer builds
// free it, so that their leak check reports real leaks only.
void leaveToExit(std::unique_ptr<Graph>& graph) {
#ifdef NRV_CHECKS_LEAKS
  graph.reset();
#else
  static_cast<void>(graph.release());
#endif
}

// Runs `work` on a thread of its own, joined when this goes; here when no thread is to be had.
class Aside {
 public:
  explicit Aside(const std::function<void()>& work) {
    try {
      thread_ = std::thread(work);
    } catch (const std::system_error&) {
      work();
    }
  }
  Aside(const Aside&) = delete;
  Aside& operator=(const Aside&) = delete;
  ~Aside() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// Frees a graph on a thread of its own, joined when this goes: millions of nodes and values take
// seconds to free, which the steps after need not wait for. Its properties, each a great many
// small blocks, are freed side by side. freed() is ready once it is deleted: the threads that
// filled it allocate from what it held again. Then what is left goes back to the system from
// their malloc arenas.
class FreedAside {
 public:
  FreedAside() : freed_(done_.get_future().share()) {}
  void free(std::unique_ptr<Graph>& graph) {
    thread_.emplace([this, g = graph.release()] {
      deleteGraph(g);
      done_.set_value();
      malloc_trim(0);
    });
  }
  std::shared_future<void> freed() const { return freed_; }

 private:
  static void deleteGraph(Graph* g) {
    std::vector<std::unique_ptr<PropertyInterface>> properties = g->takeProperties();
    const unsigned threads = FM3Layout::defaultThreads();
    try {
      tbb::task_arena arena(threads == 0 ? tbb::task_arena::automatic : static_cast<int>(threads));
      arena.execute([&] {
        tbb::parallel_for(std::size_t(0), properties.size(),
                          [&](std::size_t i) { properties[i].reset(); });
      });
    } catch (const std::exception&) {
      // No threads to be had: what is left goes here, one property after the other.
    }
    properties.clear();
    delete g;
  }

  std::promise<void> done_;
  std::shared_future<void> freed_;
  std::optional<Aside> thread_;  // joined before the promise goes
};

}  // namespace

int runImport(const std::string& name, const std::vector<std::string>& assignments,
              const std::vector<Output>& outputs, bool quiet, const AnalysisOptions& analysis) {
  PluginLister* lister = PluginLister::instance();
  if (!lister->pluginExists(name) ||
      dynamic_cast<const ImportModule*>(&lister->pluginInformation(name)) == nullptr)
    throw UsageError("no import plug-in named \"" + name + "\"");
  const std::string format = outputs.front().format, out = outputs.front().path;
  if (format == "tables" && !analysis.summary.empty())
    throw UsageError("--summary is written with a network output, not with --format tables");
  const Plugin& info = lister->pluginInformation(name);
  const std::vector<std::string> settings =
      importSettings(info, name, assignments, format, analysis, FM3Layout::defaultThreads());
  DataSet data = parameterSet(info, name, settings);
  // The input is only ever read: an output that is the same file would replace it.
  for (const std::string& a : assignments) {
    std::error_code ec;
    const std::string value = a.substr(a.find('=') + 1);
    for (const Output& o : outputs)
      if (o.path != "-" && std::filesystem::equivalent(value, o.path, ec))
        throw UsageError("the output \"" + o.path + "\" is the input \"" + value + "\"");
  }

  auto imported = std::make_unique<Graph>();
  Graph& graph = *imported;
  TerminalProgress progress("import");
  AlgorithmContext context(&graph, &data, &progress);
  std::unique_ptr<Plugin> plugin(lister->getPluginObject(name, &context));
  auto* module = dynamic_cast<ImportModule*>(plugin.get());
  CountingBuffer counter(std::cerr.rdbuf(), progress);
  std::ostream errors(&counter);
  setErrorStream(&errors);
  // Warnings are not counted as reported errors; --quiet silences them.
  CountingBuffer warned(std::cerr.rdbuf(), progress);
  std::ostream warnings(quiet ? nullptr : &warned);
  setWarningStream(&warnings);
  bool ok = false;
  std::optional<Aside> trimmed;
  try {
    ok = module->importGraph();
    // What the import made and dropped lies in the arenas of the threads that made it; the
    // network need not wait for it to go back.
    trimmed.emplace([] { malloc_trim(0); });
  } catch (const std::exception& e) {
    setErrorStream(nullptr);
    setWarningStream(nullptr);
    progress.finish();
    throw Failure("import \"" + name + "\" failed: " + e.what());
  }
  errors.flush();
  warnings.flush();
  setErrorStream(nullptr);
  setWarningStream(nullptr);
  progress.finish();
  if (!ok) {
    std::string why = progress.getError();
    throw Failure("import \"" + name + "\" failed" + (why.empty() ? std::string() : ": " + why));
  }
  if (!analysis.identityReport.empty()) {
    try {
      toolsupport::AtomicFile report(analysis.identityReport);
      bibnet::writeIdentityReport(graph, report.stream());
      report.commit();
    } catch (const std::exception& e) {
      throw StatusError(WriteFailed, analysis.identityReport + ": cannot be written: " + e.what());
    }
  }
  if (format == "tables") {  // the bibliography's own tables, the network among them
    try {
      bibnet::writeTables(graph, out);
    } catch (const std::exception& e) {
      std::cerr << "norvane: " << e.what() << "\n";
      return WriteFailed;
    }
    if (!quiet) std::cerr << importSummary(data, graph, out) << "\n";
    leaveToExit(imported);
    return counter.count() > 0 ? Reported : Ok;
  }
  // The summary gives the size of the graph written, the network when there is one.
  auto made = std::make_unique<Graph>();
  Graph& network = *made;
  bibnet::NetworkRun run;
  // The view of a large network takes seconds: made only when something reads it.
  const bool viewed = !analysis.summary.empty() || readsView(outputs);
  // Nothing reads the bibliography once the network is made: its memory then serves the rest
  // of the run.
  FreedAside aside;
  if (analysis.coauthors)
    makeNetwork(
        graph, network, analysis, &run, [&] { aside.free(imported); }, aside.freed());
  const Graph& result = analysis.coauthors ? network : graph;
  DrawingView view;
  if (viewed) {
    TerminalProgress step("drawing view");
    // Only the maps read the documents: they are added for what the maps keep of the network.
    view = analysis.coauthors ? bibnet::drawingView(network, run.papers, false)
                              : bibnet::drawingView(graph);
  }
  if (!analysis.summary.empty()) writeSummaryFile(view, analysis.summary);
  // Said of the whole network, before a map's limit cuts it down.
  const std::string line = importSummary(data, result, outputNames(outputs), run.summary());
  if (analysis.coauthors)
    writeNetworkOutputs(network, view, outputs, analysis.mapLimit, viewed ? &run.papers : nullptr);
  else
    for (const Output& o : outputs) writeOutput(result, view, o.path, o.format);
  if (!quiet) std::cerr << line << "\n";
  leaveToExit(imported);
  leaveToExit(made);
  return counter.count() > 0 ? Reported : Ok;
}

}  // namespace cli
}  // namespace nrv
