// The zelbib command-line tool: shows what the bibliography library makes of its input.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "toolsupport/atomicfile.h"
#include "toolsupport/commandline.h"
#include "toolsupport/exitstatus.h"

namespace {

int run(int argc, char** argv) {
  CLI::App app{"Shows what the zelbibtex library reads from bibliography files.", "zelbib"};
  // Exactly one subcommand must be given, so the loop at the end runs one command.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("zelbib ") + ZB_VERSION);
  app.footer(toolsupport::statusHelp(
      {{toolsupport::Failed, "the input cannot be opened, or memory ran out"},
       {toolsupport::Reported, "the input has errors; the output still shows what was read"}}));
  // Each command declares its options on `app` here, so this must precede the parse.
  const std::vector<zelbibtool::Command> commands = {zelbibtool::addDumpCommand(app),
                                                     zelbibtool::addNamesCommand(app),
                                                     zelbibtool::addTextCommand(app)};
  toolsupport::allowExtras(app);
  try {
    // The parse and the test for leftover arguments share one try, so a ParseError from either
    // ends in parseFailure.
    app.parse(argc, argv);
    toolsupport::rejectExtras(app);
  } catch (const CLI::ParseError& e) {
    return toolsupport::parseFailure(app, e, "zelbib");
  }
  // An App converts to true when the parse has met its subcommand.
  for (const zelbibtool::Command& c : commands)
    if (*c.app) c.run();
  return toolsupport::Ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Installed first, before a command can create a temporary file.
  toolsupport::AtomicFile::removeTemporariesOnSignals();
  // Every failure ends here, as one line and its status.
  try {
    return run(argc, argv);
  } catch (const toolsupport::StatusError& e) {
    // An empty message means the output already shows the errors, and only the status remains to
    // be given.
    if (*e.what() != '\0') std::cerr << "zelbib: " << e.what() << "\n";
    return e.status();
  } catch (const std::bad_alloc&) {
    // This handler must precede the one for std::exception, a base class of std::bad_alloc, or it
    // would not be reached.
    std::cerr << "zelbib: out of memory\n";
    return toolsupport::Failed;
  } catch (const std::exception& e) {
    std::cerr << "zelbib: " << e.what() << "\n";
    return toolsupport::Failed;
  }
}
