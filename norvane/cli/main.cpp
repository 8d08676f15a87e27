// The norvane command: list plug-ins, show their help, run an import, lay out a graph file.
// Exit statuses are listed in status.h.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "norvane/cli/analysisoptions.h"
#include "norvane/cli/commands.h"
#include "norvane/cli/status.h"
#include "norvane/io/atomicfile.h"
#include "norvane/io/export.h"
#include "norvane/io/graphreaders.h"
#include "norvane/layout/fm3layout.h"
#include "norvane/plugin/pluginloader.h"

namespace nrv {
namespace cli {
namespace {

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

// False when the folder itself cannot be read; a library that fails is reported and skipped.
bool loadAll(const std::string& folder) {
  bool folderRead = true;
  for (const PluginLoadFailure& f : loadPlugins(folder)) {
    if (f.file == folder) {
      std::cerr << "norvane: cannot read the plug-in folder " << folder << ": " << f.message
                << "\n";
      folderRead = false;
    } else {
      std::cerr << "norvane: cannot load plug-in " << f.file << ": " << f.message << "\n";
    }
  }
  return folderRead;
}

// CLI11 takes an unknown word for a missing subcommand and words unknown options as
// unexpected arguments; say what was not understood instead.
int parseFailure(const CLI::App& app, const CLI::ParseError& e) {
  std::vector<std::string> extras = app.remaining(true);
  std::string message = e.what();
  if (!extras.empty()) {
    const std::string& first = extras.front();
    if (first.size() > 1 && first[0] == '-')
      message = "unknown option '" + first + "'";
    else if (app.get_subcommands().empty())
      message = "unknown command '" + first + "'";
    else
      message = "unexpected argument '" + first + "'";
  }
  std::cerr << "norvane: " << message << "\nRun with --help for more information.\n";
  return Usage;
}

// ".json .graphml ..."
std::string extensions(const std::vector<std::string>& formats) {
  std::string list;
  for (const std::string& f : formats) list += (list.empty() ? "." : " .") + f;
  return list;
}

void allowExtras(CLI::App& app) {
  app.allow_extras();
  for (CLI::App* sub : app.get_subcommands({})) sub->allow_extras();
}

int run(int argc, char** argv) {
  CLI::App app{"Norvane stand-in: runs graph import plug-ins and writes graph files.", "norvane"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("norvane ") + ZB_VERSION);
  app.footer(kStatusHelp);
  std::string folder;
  app.add_option("--plugins", folder, "Folder of plug-in libraries to load");

  CLI::App* plugins = app.add_subcommand("plugins", "List the loaded plug-ins");
  std::string helpName;
  CLI::App* help = app.add_subcommand("help", "Show a plug-in's metadata and parameters");
  help->add_option("name", helpName, "Plug-in name")->required();

  std::string importName, out, format;
  std::vector<std::string> assignments;
  const std::string outputHelp =
      "Output file (" + extensions(exportFormats()) + "), or - for standard output";
  const char* formatHelp =
      "Format of standard output (json graphml gexf dot svg png html net; default json), or "
      "vosviewer: the map file at -o and the network file beside it, \"_network\" added to its "
      "name";
  CLI::App* import = app.add_subcommand("import", "Import a new graph with a plug-in");
  import->add_option("name", importName, "Import plug-in name")->required();
  import->add_option("parameters", assignments, "PARAMETER=VALUE settings");
  import->add_option("-o,--output", out, outputHelp)->required();
  import->add_option("-f,--format", format, formatHelp);
  unsigned threads = 0;
  const char* threadsHelp =
      "Threads of the layout (default 0: every core the process may use); the drawing does not "
      "depend on it";
  import->add_option("--threads", threads, threadsHelp);
  bool quiet = false;
  import->add_flag("-q,--quiet", quiet, "No warnings and no summary line on standard error");
  bool crossref = false;
  import->add_flag("--crossref", crossref,
                   "An entry takes every field it lacks from the entry its crossref names (sets "
                   "the parameter \"Inherit crossref fields\")");
  AnalysisOptions importAnalysis;
  addAnalysisOptions(*import, importAnalysis, true);

  std::string analyseIn;
  AnalysisOptions analyseOptions;
  CLI::App* analyse =
      app.add_subcommand("analyse", "Make the co-authorship network of a saved graph");
  analyse
      ->add_option("input", analyseIn,
                   "\"Authors & Publications\" or \"Authors\" graph, or a saved network (.json "
                   ".graphml .gexf)")
      ->required();
  analyse->add_option("-o,--output", out, outputHelp)->required();
  analyse->add_option("-f,--format", format, formatHelp);
  addAnalysisOptions(*analyse, analyseOptions, false);
  analyse->add_option("--threads", threads, threadsHelp);

  std::string layoutIn;
  CLI::App* layout = app.add_subcommand("layout", "Lay out a graph file again");
  layout->add_option("input", layoutIn, "Graph file (" + extensions(readFormats()) + ")")
      ->required();
  layout->add_option("parameters", assignments,
                     std::string("PARAMETER=VALUE settings of the layout (norvane help '") +
                         FM3Layout::kName + "')");
  layout->add_option("-o,--output", out, outputHelp)->required();
  layout->add_option("-f,--format", format, formatHelp);
  layout->add_option("--threads", threads, threadsHelp);
  allowExtras(app);

  try {
    app.parse(argc, argv);
    if (!app.remaining(true).empty()) throw CLI::ExtrasError(app.remaining(true));
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    return parseFailure(app, e);
  }

  FM3Layout::setDefaultThreads(threads);
  if (!loadAll(pluginFolder(folder)) && !folder.empty()) return Failed;
  try {
    if (*plugins) return listPlugins();
    if (*help) return showHelp(helpName);
    if (*import) {
      if (!importAnalysis.coauthors && anyNetworkOption(*import))
        throw UsageError("the co-authorship options need --coauthors");
      const std::string problem = finishAnalysisOptions(*import, importAnalysis);
      if (!problem.empty()) throw UsageError(problem);
      if (crossref) assignments.push_back("Inherit crossref fields=true");
      return runImport(importName, assignments, out, format, quiet, importAnalysis);
    }
    if (*analyse) {
      const std::string problem = finishAnalysisOptions(*analyse, analyseOptions);
      if (!problem.empty()) throw UsageError(problem);
      return runAnalyse(analyseIn, out, format, analyseOptions);
    }
    return runLayout(layoutIn, assignments, out, format);
  } catch (const UsageError& e) {
    std::cerr << "norvane: " << e.what() << "\n";
    return Usage;
  }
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
