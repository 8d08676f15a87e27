// The zelbib command-line tool: shows what the bibliography library makes of its input.
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

namespace {

constexpr const char* kStatusHelp =
    "Exit statuses: 0 done; 1 the input has errors (the output still shows what was read);\n"
    "2 usage error; 3 the input cannot be opened or the output cannot be written.";

// CLI11 takes an unknown word for a missing subcommand and words unknown options as
// unexpected arguments; say what was not understood instead.
std::string parseProblem(const CLI::App& app, const CLI::ParseError& e, int argc, char** argv) {
  std::vector<std::string> extras = app.remaining(true);
  if (app.get_subcommands().empty())
    for (int k = 1; k < argc && extras.empty(); ++k)
      if (argv[k][0] != '-') extras.push_back(argv[k]);
  if (extras.empty()) return e.what();
  const std::string& first = extras.front();
  if (first.size() > 1 && first[0] == '-') return "unknown option '" + first + "'";
  if (app.get_subcommands().empty()) return "unknown command '" + first + "'";
  return "unexpected argument '" + first + "'";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Shows what the zelbibtex library reads from bibliography files.", "zelbib"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("zelbib ") + ZB_VERSION);
  app.footer(kStatusHelp);
  zelbibtool::addDumpCommand(app);
  zelbibtool::addNamesCommand(app);
  zelbibtool::addTextCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    // Thrown by a subcommand to set the exit status (it is a ParseError in CLI11's tree).
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    const CLI::App* command = &app;
    for (const CLI::App* sub : app.get_subcommands()) command = sub;
    std::string name = command == &app ? "zelbib" : "zelbib " + command->get_name();
    std::cerr << "zelbib: " << parseProblem(app, e, argc, argv) << "\n"
              << CLI::Formatter().make_usage(command, name);
    return zelbibtool::kUsage;
  }
  return zelbibtool::kOk;
}
