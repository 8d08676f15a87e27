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
#include "norvane/cli/progressbar.h"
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

// The folder to load plug-ins from: the --plugins option as given, else the install folder found
// relative to the running program, else the build folder. With a relative install folder `dir`, a
// program at /usr/bin/norvane looks in /usr/bin/../dir, which is normalised to /usr/dir.
std::string pluginFolder(const std::string& option) {
  namespace fs = std::filesystem;
  if (!option.empty()) return option;
  std::error_code ec;
  // /proc/self/exe links to the running binary, wherever it was started from. The overloads taking
  // `ec` report a missing link or folder without throwing, so the search falls through to the
  // build folder.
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
    // A failure that carries the folder's own name is about the folder, any other is about one
    // library in it.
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

// What the command line asks for, filled by CLI11.
struct Request {
  // The import, analyse and layout commands register the same `outs`, `format` and `threads`, and
  // import and layout also share `assignments`. Just one subcommand runs per call, so they cannot
  // overwrite each other's values.
  std::string folder, helpName, importName, analyseIn, layoutIn, format, textures;
  std::vector<std::string> outs, assignments;
  unsigned threads = 0;
  bool quiet = false, crossref = false;
  // One set for each command that has analysis options. import checks its set for --coauthors,
  // analyse does not.
  AnalysisOptions importAnalysis, analyseOptions;
};

// The options every command that writes a graph has: its outputs, their format, the threads of
// its layout and the folder its pictures may read textures from.
void addOutputOptions(CLI::App& command, Request& r) {
  const std::string outputHelp =
      "Output file (" + formatList(FormatUse::Write) +
      "), or - for standard output; give -o again for more outputs of the same run";
  const std::string formatHelp =
      "Format of standard output (" + formatList(FormatUse::Stream, false) +
      "; default json), or vosviewer: the map file at -o and the network file beside it, "
      "\"_network\" added to its name";
  // Each -o takes exactly one value, so in "-o a.json file" the word file stays a positional
  // argument. TakeAll then gathers the values of repeated -o options in the order given.
  command.add_option("-o,--output", r.outs, outputHelp)
      ->required()
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command.add_option("-f,--format", r.format, formatHelp);
  // The upper bound is the largest value `threads` can hold, so a number beyond it is refused
  // while parsing.
  command
      .add_option("--threads", r.threads,
                  "Threads of the layout and of an import's reading (default 0: every core the "
                  "process may use); the graph and the drawing do not depend on it")
      ->check(toolsupport::wholeNumber(0, UINT_MAX));
  command.add_option("--textures", r.textures,
                     "Folder the pictures may read \"viewTexture\" files from (default: none, "
                     "the host's own resources only)");
}

CLI::App* addImport(CLI::App& app, Request& r) {
  CLI::App* import = app.add_subcommand("import", "Import a new graph with a plug-in");
  import->add_option("name", r.importName, "Import plug-in name")->required();
  import->add_option("parameters", r.assignments,
                     "PARAMETER=VALUE settings; file::filename given again names a file read "
                     "after the others into the same bibliography (file::filename=a.bib "
                     "file::filename=b.bib: the macros of a.bib serve b.bib)");
  addOutputOptions(*import, r);
  import->add_flag("-q,--quiet", r.quiet, "No warnings and no summary line on standard error");
  import->add_flag("--crossref", r.crossref,
                   "An entry takes every field it lacks from the entry its crossref names (sets "
                   "the parameter \"Inherit crossref fields\")");
  addAnalysisOptions(*import, r.importAnalysis, true);
  return import;
}

CLI::App* addAnalyse(CLI::App& app, Request& r) {
  CLI::App* analyse =
      app.add_subcommand("analyse", "Make the co-authorship network of a saved graph");
  analyse
      ->add_option("input", r.analyseIn,
                   std::string("\"") + bibnet::kAuthorsAndPublicationsChoice + "\" or \"" +
                       bibnet::kAuthorsChoice +
                       "\" graph, or a saved network (.json .graphml .gexf)")
      ->required();
  addOutputOptions(*analyse, r);
  addAnalysisOptions(*analyse, r.analyseOptions, false);
  return analyse;
}

CLI::App* addLayout(CLI::App& app, Request& r) {
  CLI::App* layout = app.add_subcommand("layout", "Lay out a graph file again");
  layout->add_option("input", r.layoutIn, "Graph file (" + formatList(FormatUse::Read) + ")")
      ->required();
  layout->add_option("parameters", r.assignments,
                     std::string("PARAMETER=VALUE settings of the layout (norvane help '") +
                         FM3Layout::kName + "')");
  addOutputOptions(*layout, r);
  return layout;
}

// Builds the parser, parses, applies the settings shared by the whole process, loads the plug-ins
// and then hands over to the chosen command. CLI11 fills `r` through references during the parse,
// so its fields mean nothing before that and `r` must stay alive until it ends.
int run(int argc, char** argv) {
  CLI::App app{"Norvane stand-in: runs graph import plug-ins and writes graph files.", "norvane"};
  // Exactly one subcommand must be given, and the last return of this function relies on it: when
  // none of the tests before it matched, the command is layout.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("norvane ") + ZB_VERSION);
  app.footer(statusHelp());
  Request r;
  app.add_option("--plugins", r.folder, "Folder of plug-in libraries to load");
  CLI::App* plugins = app.add_subcommand("plugins", "List the loaded plug-ins");
  CLI::App* help = app.add_subcommand("help", "Show a plug-in's metadata and parameters");
  help->add_option("name", r.helpName, "Plug-in name")->required();
  CLI::App* import = addImport(app, r);
  CLI::App* analyse = addAnalyse(app, r);
  addLayout(app, r);
  toolsupport::allowExtras(app);
  try {
    app.parse(argc, argv);
    // Leftover words are allowed during the parse and refused here. This stays inside the try so
    // that a refusal raised as a ParseError is reported like other parse errors.
    toolsupport::rejectExtras(app);
  } catch (const CLI::ParseError& e) {
    // CLI11 also raises --help and --version as a ParseError, so this path is not just for
    // mistakes.
    return toolsupport::parseFailure(app, e, "norvane");
  }

  // Set before a command starts, since this is the thread default for layouts that run later in
  // the process.
  FM3Layout::setDefaultThreads(r.threads);
  try {
    allowTextureFolder(r.textures);
  } catch (const std::runtime_error& e) {
    // A texture folder that is refused counts as a mistake on the command line, not as a failed
    // run.
    throw UsageError(e.what());
  }
  // Comes before the commands are told apart because listing, help, import and layout look
  // plug-ins up. The second argument says whether the user named the folder, which decides if an
  // unreadable one is fatal.
  loadAll(pluginFolder(r.folder), !r.folder.empty());
  if (*plugins) return listPlugins();
  if (*help) return showHelp(r.helpName);
  if (*import) {
    // The coauthors flag is what turns the network on for an import. Without it the network
    // options would have no effect, so they are refused.
    if (!r.importAnalysis.coauthors && anyNetworkOption(*import))
      throw UsageError("the co-authorship options need --coauthors");
    finishAnalysisOptions(*import, r.importAnalysis);
    // Must come before the first progress step, so that a quiet run never starts the drawing
    // thread.
    TerminalProgress::setQuiet(r.quiet);
    // The flag becomes one more NAME=VALUE text behind the typed ones and takes the same path as
    // they do.
    if (r.crossref) r.assignments.push_back(std::string(bibnet::kCrossrefParameter) + "=true");
    // outputsFor() is evaluated before runImport() is entered, so a bad or repeated output name
    // ends the run before anything is imported. The other two commands work the same way.
    return runImport(r.importName, r.assignments, outputsFor(r.outs, r.format), r.quiet,
                     r.importAnalysis);
  }
  if (*analyse) {
    finishAnalysisOptions(*analyse, r.analyseOptions);
    return runAnalyse(r.analyseIn, outputsFor(r.outs, r.format), r.analyseOptions);
  }
  return runLayout(r.layoutIn, r.assignments, outputsFor(r.outs, r.format));
}

}  // namespace
}  // namespace cli
}  // namespace nrv

int main(int argc, char** argv) {
  // Installed before anything can be written, so that a signal during an export finds the handler
  // in place.
  nrv::removeExportTemporariesOnSignals();
  // Every failure ends here, as one line and its status.
  try {
    return nrv::cli::run(argc, argv);
  } catch (const toolsupport::StatusError& e) {
    // A StatusError with an empty message prints nothing, and just its status leaves the program.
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
