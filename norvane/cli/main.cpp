// The norvane command: list plug-ins, show their help, run an import, lay out a graph file.
//
// Exit statuses: 0 done; 1 the import or layout failed (or the input graph is unreadable);
// 2 usage error; 3 done, but the import reported errors on the error stream; 4 the output
// could not be written.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <streambuf>

#include "norvane/cli/helptext.h"
#include "norvane/cli/progressbar.h"
#include "norvane/graph/graph.h"
#include "norvane/io/atomicfile.h"
#include "norvane/io/export.h"
#include "norvane/plugin/dataset.h"
#include "norvane/plugin/error.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/pluginloader.h"

namespace nrv {
namespace cli {
namespace {

enum Status { Ok = 0, Failed = 1, Usage = 2, Reported = 3, WriteFailed = 4 };

constexpr const char* kLayoutAlgorithm = "FM^3 (OGDF)";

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
    bar_.finish();
    std::cerr.flush();
  }
  std::streambuf* target_;
  TerminalProgress& bar_;
  size_t count_ = 0;
};

std::string pluginFolder(const std::string& option) {
  namespace fs = std::filesystem;
  if (!option.empty()) return option;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path installed = exe.parent_path() / ".." / NORVANE_PLUGIN_INSTALL_DIR;
    if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
  }
  return NORVANE_PLUGIN_BUILD_DIR;
}

void loadAll(const std::string& folder) {
  for (const PluginLoadFailure& f : loadPlugins(folder))
    std::cerr << "norvane: cannot load plug-in " << f.file << ": " << f.message << "\n";
}

int usage(const std::string& message) {
  std::cerr << "norvane: " << message << "\n";
  return Usage;
}

int listPlugins() {
  PluginLister* lister = PluginLister::instance();
  for (const std::string& name : lister->availablePlugins()) {
    const Plugin& p = lister->pluginInformation(name);
    std::cout << name << "\n  category: " << p.category() << "\n  group: " << p.group()
              << "\n  release: " << p.release() << "\n  info: " << p.info() << "\n";
  }
  return Ok;
}

void indented(const std::string& text, const char* indent) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::cout << indent << text.substr(start, end - start) << "\n";
    start = end + 1;
  }
}

int showHelp(const std::string& name) {
  PluginLister* lister = PluginLister::instance();
  if (!lister->pluginExists(name)) return usage("no plug-in named \"" + name + "\"");
  const Plugin& p = lister->pluginInformation(name);
  std::cout << p.name() << "\n  category: " << p.category() << "\n  group: " << p.group()
            << "\n  author: " << p.author() << "\n  date: " << p.date()
            << "\n  release: " << p.release() << " (for Norvane " << p.norvaneRelease() << ")"
            << "\n  info: " << p.info() << "\n";
  if (auto* import = dynamic_cast<const ImportModule*>(&p)) {
    std::cout << "  file extensions:";
    for (const std::string& ext : import->fileExtensions()) std::cout << " " << ext;
    std::cout << "\n";
  }
  const auto& params = p.getParameters();
  std::cout << (params.empty() ? "No parameters.\n" : "Parameters:\n");
  for (const ParameterDescription& d : params) {
    std::cout << "  " << d.name << "\n    kind: " << d.typeName
              << (d.mandatory ? ", mandatory" : ", optional") << "\n    default: \""
              << d.defaultValue << "\"\n";
    indented(htmlToText(d.help), "    ");
  }
  return Ok;
}

// Stores `text` in the data set as a value of the parameter's kind; false when it is none.
bool setParameter(DataSet& data, const ParameterDescription& d, const std::string& text,
                  std::string& problem) {
  auto store = [&](auto value) {
    if (!fromText(text, value)) {
      problem = "\"" + text + "\" is not a value of kind " + d.typeName + " for \"" + d.name + "\"";
      return false;
    }
    data.set(d.name, value);
    return true;
  };
  if (d.typeName == "StringCollection") {
    StringCollection choices(d.defaultValue);
    if (!choices.setCurrent(text)) {
      std::string list;
      for (const std::string& c : choices.entries())
        list += (list.empty() ? "\"" : ", \"") + c + "\"";
      problem = "\"" + text + "\" is not a choice of \"" + d.name + "\" (" + list + ")";
      return false;
    }
    data.set(d.name, choices);
    return true;
  }
  if (d.typeName == "int") return store(0);
  if (d.typeName == "double") return store(0.0);
  if (d.typeName == "bool") return store(false);
  if (d.typeName == "color") return store(Color());
  if (d.typeName == "unsigned int") {
    int v = 0;
    if (!fromText(text, v) || v < 0) {
      problem = "\"" + text + "\" is not a value of kind unsigned int for \"" + d.name + "\"";
      return false;
    }
    data.set(d.name, static_cast<unsigned>(v));
    return true;
  }
  data.set(d.name, text);
  return true;
}

int writeOut(const Graph& graph, const std::string& out) {
  try {
    exportGraph(graph, out);
  } catch (const std::exception& e) {
    std::cerr << "norvane: " << e.what() << "\n";
    return WriteFailed;
  }
  return Ok;
}

int runImport(const std::string& name, const std::vector<std::string>& assignments,
              const std::string& out) {
  PluginLister* lister = PluginLister::instance();
  if (!lister->pluginExists(name) ||
      dynamic_cast<const ImportModule*>(&lister->pluginInformation(name)) == nullptr)
    return usage("no import plug-in named \"" + name + "\"");
  if (!isExportPath(out))
    return usage("unknown output format of \"" + out +
                 "\" (use .json, .graphml, .gexf, .dot, .svg, .png or .html)");
  const Plugin& info = lister->pluginInformation(name);

  DataSet data;
  std::string problem;
  // Every parameter starts at its default; a default that is no value of its kind leaves the
  // parameter unset.
  for (const ParameterDescription& d : info.getParameters())
    setParameter(
        data, d,
        d.typeName == "StringCollection" ? StringCollection(d.defaultValue).at(0) : d.defaultValue,
        problem);
  for (const std::string& a : assignments) {
    size_t eq = a.find('=');
    if (eq == std::string::npos) return usage("expected PARAMETER=VALUE, got \"" + a + "\"");
    const ParameterDescription* d = info.getParameter(a.substr(0, eq));
    if (d == nullptr) return usage("\"" + name + "\" has no parameter \"" + a.substr(0, eq) + "\"");
    if (!setParameter(data, *d, a.substr(eq + 1), problem)) return usage(problem);
    // The input is only ever read: an output that is the same file would replace it.
    std::error_code ec;
    if (std::filesystem::equivalent(a.substr(eq + 1), out, ec))
      return usage("the output \"" + out + "\" is the input \"" + a.substr(eq + 1) + "\"");
  }

  Graph graph;
  TerminalProgress progress;
  AlgorithmContext context(&graph, &data, &progress);
  std::unique_ptr<Plugin> plugin(lister->getPluginObject(name, &context));
  auto* module = dynamic_cast<ImportModule*>(plugin.get());
  CountingBuffer counter(std::cerr.rdbuf(), progress);
  std::ostream errors(&counter);
  setErrorStream(&errors);
  bool ok = false;
  try {
    ok = module->importGraph();
  } catch (const std::exception& e) {
    setErrorStream(nullptr);
    progress.finish();
    std::cerr << "norvane: import \"" << name << "\" failed: " << e.what() << "\n";
    return Failed;
  }
  errors.flush();
  setErrorStream(nullptr);
  progress.finish();
  if (!ok) {
    std::string why = progress.getError();
    std::cerr << "norvane: import \"" << name << "\" failed"
              << (why.empty() ? std::string() : ": " + why) << "\n";
    return Failed;
  }
  int written = writeOut(graph, out);
  if (written != Ok) return written;
  return counter.count() > 0 ? Reported : Ok;
}

int runLayout(const std::string& in, const std::string& out) {
  if (!isExportPath(out))
    return usage("unknown output format of \"" + out +
                 "\" (use .json, .graphml, .gexf, .dot, .svg, .png or .html)");
  Graph graph;
  try {
    readJsonFile(in, graph);
  } catch (const std::exception& e) {
    std::cerr << "norvane: " << e.what() << "\n";
    return Failed;
  }
  LayoutProperty* layout = graph.getProperty<LayoutProperty>("viewLayout");
  if (layout == nullptr) {
    std::cerr << "norvane: " << in << ": \"viewLayout\" is not a layout property\n";
    return Failed;
  }
  TerminalProgress progress;
  std::string error;
  bool ok = graph.applyPropertyAlgorithm(kLayoutAlgorithm, layout, error, &progress);
  progress.finish();
  if (!ok) {
    std::cerr << "norvane: layout failed: " << error << "\n";
    return Failed;
  }
  return writeOut(graph, out);
}

int run(int argc, char** argv) {
  CLI::App app{"Norvane stand-in: runs graph import plug-ins and writes graph files.", "norvane"};
  app.require_subcommand(1);
  std::string folder;
  app.add_option("--plugins", folder, "Folder of plug-in libraries to load");

  CLI::App* plugins = app.add_subcommand("plugins", "List the loaded plug-ins");
  std::string helpName;
  CLI::App* help = app.add_subcommand("help", "Show a plug-in's metadata and parameters");
  help->add_option("name", helpName, "Plug-in name")->required();

  std::string importName, out;
  std::vector<std::string> assignments;
  CLI::App* import = app.add_subcommand("import", "Import a new graph with a plug-in");
  import->add_option("name", importName, "Import plug-in name")->required();
  import->add_option("parameters", assignments, "PARAMETER=VALUE settings");
  import->add_option("-o,--output", out, "Output file (.json .graphml .gexf .dot .svg .png .html)")
      ->required();

  std::string layoutIn, layoutOut;
  CLI::App* layout = app.add_subcommand("layout", "Lay out a JSON graph file again");
  layout->add_option("input", layoutIn, "Graph in norvane's JSON format")->required();
  layout->add_option("-o,--output", layoutOut, "Output file")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? Ok : Usage;
  }

  loadAll(pluginFolder(folder));
  if (*plugins) return listPlugins();
  if (*help) return showHelp(helpName);
  if (*import) return runImport(importName, assignments, out);
  return runLayout(layoutIn, layoutOut);
}

}  // namespace
}  // namespace cli
}  // namespace nrv

int main(int argc, char** argv) {
  nrv::AtomicFile::removeTemporariesOnSignals();
  try {
    return nrv::cli::run(argc, argv);
  } catch (const std::exception& e) {
    // Out of memory, mostly; still one line and a failure status rather than an abort.
    std::cerr << "norvane: " << e.what() << "\n";
    return nrv::cli::Failed;
  }
}
