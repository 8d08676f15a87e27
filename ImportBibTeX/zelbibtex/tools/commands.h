// The subcommands of the zelbib tool, each registered on the tool's command line.
#ifndef ZELBIBTEX_TOOLS_COMMANDS_H
#define ZELBIBTEX_TOOLS_COMMANDS_H

#include <CLI/CLI.hpp>
#include <functional>

#include "toolsupport/exitstatus.h"

namespace zelbibtool {

/// A subcommand declared on the tool's command line, and what runs it once the whole command
/// line has been read. A run that ends with a status other than 0 throws
/// toolsupport::StatusError: Reported (the input has errors; the output still shows what was
/// read), Failed (the input cannot be opened) or WriteFailed.
struct Command {
  CLI::App* app;
  std::function<void()> run;
};

/// `dump [--quote strict|warn|accept] [--recover] [--threads N] [-o OUT] FILE`: the reader's view
/// of FILE as JSON, written as it is made; the reader's warnings go to standard error.
Command addDumpCommand(CLI::App& app);

/// `names TEXT`: the names `AuthorList::readFrom` makes of TEXT, with their parts, as JSON.
Command addNamesCommand(CLI::App& app);

/// `text [--split WORD] [--translate] TEXT`: the words and letters of TEXT and its four
/// renderings as JSON.
Command addTextCommand(CLI::App& app);

}  // namespace zelbibtool

#endif
