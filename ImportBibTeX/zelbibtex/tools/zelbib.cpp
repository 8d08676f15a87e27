// The zelbib command-line tool: shows what the bibliography library makes of its input.
#include <iostream>

#include "commands.h"

int main(int argc, char** argv) {
  CLI::App app{"Shows what the zelbibtex library reads from bibliography files.", "zelbib"};
  app.require_subcommand(1);
  zelbibtool::addDumpCommand(app);
  zelbibtool::addNamesCommand(app);
  zelbibtool::addTextCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    // Thrown by a subcommand to set the exit status (it is a ParseError in CLI11's tree).
    return e.get_exit_code();
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const CLI::App* command = &app;
    for (const CLI::App* sub : app.get_subcommands()) command = sub;
    std::string name = command == &app ? "zelbib" : "zelbib " + command->get_name();
    std::cerr << "zelbib: " << e.what() << "\n" << CLI::Formatter().make_usage(command, name);
    return zelbibtool::kUsage;
  }
  return zelbibtool::kOk;
}
