// What CLI11 says, reworded the same way for both tools: unknown words named, option values
// checked with messages that say what is allowed.
#pragma once

#include <CLI/CLI.hpp>
#include <limits>
#include <string>

namespace toolsupport {

/// Lets `app` and its subcommands collect unknown words instead of failing on the first one, so
/// that the error can name it; call before parsing, and rejectExtras() after.
void allowExtras(CLI::App& app);
/// Throws CLI::ExtrasError when the parse left words no option or argument took.
void rejectExtras(const CLI::App& app);

/// The one-line problem of a failed parse: "unknown command 'X'", "unknown option '--x'",
/// "unexpected argument 'x'", "--top must be 0 or more", else CLI11's own message.
std::string parseProblem(const CLI::App& app, const CLI::ParseError& error);

/// Handles a failed parse of `app` for the tool `tool`: --help and --version print and give 0;
/// anything else prints "TOOL: PROBLEM" and the usage of the command given on standard error,
/// and gives Usage.
int parseFailure(const CLI::App& app, const CLI::ParseError& error, const std::string& tool);

/// Validators of option values (checked as text, before CLI11 converts them), whose messages
/// read "--NAME must be ...". A whole number from `min` to `max`; "" is refused.
CLI::Validator wholeNumber(long long min = 0,
                           long long max = std::numeric_limits<long long>::max());
/// A finite number of at least `min`.
CLI::Validator numberAtLeast(double min);
/// A finite number above `min`.
CLI::Validator numberAbove(double min);

}  // namespace toolsupport
