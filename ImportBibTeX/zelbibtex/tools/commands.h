// The subcommands of the zelbib tool, each registered on the tool's command line.
#ifndef ZELBIBTEX_TOOLS_COMMANDS_H
#define ZELBIBTEX_TOOLS_COMMANDS_H

#include <CLI/CLI.hpp>

namespace zelbibtool {

/// Exit statuses shared by the subcommands; a usage error is 2 (the tool's main reports it).
enum ExitStatus { kOk = 0, kParseFailed = 1, kUsage = 2, kCannotOpen = 3 };

/// `dump [--quote strict|warn|accept] [--recover] [--threads N] [-o OUT] FILE`: the reader's view
/// of FILE as JSON; the reader's warnings go to standard error.
///
/// A subcommand that ends with a status other than 0 throws `CLI::RuntimeError(status)`.
void addDumpCommand(CLI::App& app);

/// `names TEXT`: the names `AuthorList::readFrom` makes of TEXT, with their parts, as JSON.
void addNamesCommand(CLI::App& app);

/// `text [--split WORD] [--translate] TEXT`: the words and letters of TEXT and its four
/// renderings as JSON.
void addTextCommand(CLI::App& app);

}  // namespace zelbibtool

#endif
