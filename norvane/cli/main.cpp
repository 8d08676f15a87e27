// The norvane command: list plug-ins, show their help, run an import, lay out a graph file.
// Exit statuses are listed in status.h; every failure is an exception that main turns into one.
#include <CLI/CLI.hpp>
#include <climits>
#include <filesystem>
#include <iostream>
#include <new>

#include "bibnet/vocabulary.h"
#include "norvane/cli/analysisoptions.h"
#include "norvane/cli/commands.h"
#include "norvane/cli/output.h"
#include "norvane/cli/status.h"
#include "norvane/io/export.h"
#include "norvane/io/formats.h"
#include "norvane/io/graphreaders.h"
#include "norvane/io/textures.h"
#include "norvane/layout/fm3layout.h"
#include "norvane/plugin/pluginloader.h"
#include "toolsupport/commandline.h"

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

// A library that fails is reported and skipped; a folder that cannot be read ends the run when
// it was asked for, and is only reported when it is the default one.
void loadAll(const std::string& folder, bool asked) {
  for (const PluginLoadFailure& f : loadPlugins(folder)) {
    if (f.file != folder) {
      std::cerr << "norvane: cannot load plug-in " << f.file << ": " << f.message << "\n";
      continue;
    }
    const std::string message = "cannot read the plug-in folder " + folder + ": " + f.message;
    if (asked) throw Failure(message);
    std::cerr << "norvane: " << message << "\n";
  }
}

}  // namespace

std::string statusHelp() {
  return toolsupport::statusHelp(
      {{Failed, "the import or layout failed, or the input graph or plug-in folder is unreadable"},
       {Reported, "the import reported errors"}});
}

namespace {

int run(int argc, char** argv) {
  CLI::App app{"Norvane stand-in: runs graph import plug-ins and writes graph files.", "norvane"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("norvane ") + ZB_VERSION);
  app.footer(statusHelp());
  std::string folder;
  app.add_option("--plugins", folder, "Folder of plug-in libraries to load");

  CLI::App* plugins = app.add_subcommand("plugins", "List the loaded plug-ins");
  std::string helpName;
  CLI::App* help = app.add_subcommand("help", "Show a plug-in's metadata and parameters");
  help->add_option("name", helpName, "Plug-in name")->required();

  std::string importName, format;
  std::vector<std::string> outs;
  std::vector<std::string> assignments;
  const std::string outputHelp =
      "Output file (" + formatList(FormatUse::Write) +
      "), or - for standard output; give -o again for more outputs of the same run";
  const std::string formatHelp =
      "Format of standard output (" + formatList(FormatUse::Stream, false) +
      "; default json), or vosviewer: the map file at -o and the network file beside it, "
      "\"_network\" added to its name";
  CLI::App* import = app.add_subcommand("import", "Import a new graph with a plug-in");
  import->add_option("name", importName, "Import plug-in name")->required();
  import->add_option("parameters", assignments, "PARAMETER=VALUE settings");
  import->add_option("-o,--output", outs, outputHelp)
      ->required()
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  import->add_option("-f,--format", format, formatHelp);
  unsigned threads = 0;
  const char* threadsHelp =
      "Threads of the layout (default 0: every core the process may use); the drawing does not "
      "depend on it";
  const CLI::Validator threadCount = toolsupport::wholeNumber(0, UINT_MAX);
  import->add_option("--threads", threads, threadsHelp)->check(threadCount);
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
                   std::string("\"") + bibnet::kAuthorsAndPublicationsChoice + "\" or \"" +
                       bibnet::kAuthorsChoice +
                       "\" graph, or a saved network (.json .graphml .gexf)")
      ->required();
  analyse->add_option("-o,--output", outs, outputHelp)
      ->required()
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  analyse->add_option("-f,--format", format, formatHelp);
  addAnalysisOptions(*analyse, analyseOptions, false);
  analyse->add_option("--threads", threads, threadsHelp)->check(threadCount);

  std::string layoutIn;
  CLI::App* layout = app.add_subcommand("layout", "Lay out a graph file again");
  layout->add_option("input", layoutIn, "Graph file (" + formatList(FormatUse::Read) + ")")
      ->required();
  layout->add_option("parameters", assignments,
                     std::string("PARAMETER=VALUE settings of the layout (norvane help '") +
                         FM3Layout::kName + "')");
  layout->add_option("-o,--output", outs, outputHelp)
      ->required()
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  layout->add_option("-f,--format", format, formatHelp);
  layout->add_option("--threads", threads, threadsHelp)->check(threadCount);
  std::string textures;
  const char* texturesHelp =
      "Folder the pictures may read \"viewTexture\" files from (default: none, the host's own "
      "resources only)";
  for (CLI::App* command : {import, analyse, layout})
    command->add_option("--textures", textures, texturesHelp);
  toolsupport::allowExtras(app);

  try {
    app.parse(argc, argv);
    toolsupport::rejectExtras(app);
  } catch (const CLI::ParseError& e) {
    return toolsupport::parseFailure(app, e, "norvane");
  }

  FM3Layout::setDefaultThreads(threads);
  try {
    allowTextureFolder(textures);
  } catch (const std::runtime_error& e) {
    throw UsageError(e.what());
  }
  loadAll(pluginFolder(folder), !folder.empty());
  if (*plugins) return listPlugins();
  if (*help) return showHelp(helpName);
  if (*import) {
    if (!importAnalysis.coauthors && anyNetworkOption(*import))
      throw UsageError("the co-authorship options need --coauthors");
    finishAnalysisOptions(*import, importAnalysis);
    if (crossref) assignments.push_back(std::string(bibnet::kCrossrefParameter) + "=true");
    return runImport(importName, assignments, outputsFor(outs, format), quiet, importAnalysis);
  }
  if (*analyse) {
    finishAnalysisOptions(*analyse, analyseOptions);
    return runAnalyse(analyseIn, outputsFor(outs, format), analyseOptions);
  }
  return runLayout(layoutIn, assignments, outputsFor(outs, format));
}

}  // namespace
}  // namespace cli
}  // namespace nrv

int main(int argc, char** argv) {
  nrv::removeExportTemporariesOnSignals();
  // Every failure ends here, as one line and its status.
  try {
    return nrv::cli::run(argc, argv);
  } catch (const toolsupport::StatusError& e) {
    if (*e.what() != '\0') std::cerr << "norvane: " << e.what() << "\n";
    return e.status();
  } catch (const std::bad_alloc&) {
    std::cerr << "norvane: out of memory\n";
    return nrv::cli::Failed;
  } catch (const std::exception& e) {
    std::cerr << "norvane: " << e.what() << "\n";
    return nrv::cli::Failed;
  }
}
