// The shared wording of command-line errors.
#include "toolsupport/commandline.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "toolsupport/exitstatus.h"

namespace toolsupport {

namespace {

// Our validators' messages start so; CLI11 puts "NAME: " before them.
constexpr const char* kMust = "must ";

// The stream's default format keeps limits short in messages: 10 gives "10" and 0.5 gives "0.5",
// where std::to_string would add trailing zeros.
std::string numberText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Accepts text that is one finite number from start to end. value may be overwritten even when the
// result is false, so callers must check the result first.
bool readNumber(const std::string& text, double& value) {
  // strtod would skip leading blanks, and for empty text it would leave end on the terminator,
  // which would pass as 0. The cast is needed because isspace is undefined for negative
  // characters.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  // This refuses trailing characters as in "3x", values out of range such as 1e999, and the words
  // inf and nan, which strtod reads as numbers.
  return *end == '\0' && errno != ERANGE && std::isfinite(value);
}

}  // namespace

void allowExtras(CLI::App& app) {
  app.allow_extras();
  // The empty filter yields the defined subcommands; a call without argument would yield those
  // already parsed, and there are none before parsing.
  for (CLI::App* sub : app.get_subcommands({})) allowExtras(*sub);
}

void rejectExtras(const CLI::App& app) {
  // Must run after parsing, since allowExtras() makes CLI11 collect unknown words instead of
  // throwing. The argument true includes those left over in subcommands.
  if (!app.remaining(true).empty()) throw CLI::ExtrasError(app.remaining(true));
}

std::string parseProblem(const CLI::App& app, const CLI::ParseError& error) {
  // CLI11 takes an unknown word for a missing subcommand and words unknown options as
  // unexpected arguments; say what was not understood instead.
  std::vector<std::string> extras = app.remaining(true);
  if (!extras.empty()) {
    const std::string& first = extras.front();
    // A lone "-" is not taken for an option.
    if (first.size() > 1 && first[0] == '-') return "unknown option '" + first + "'";
    if (app.get_subcommands().empty()) return "unknown command '" + first + "'";
    return "unexpected argument '" + first + "'";
  }
  std::string message = error.what();
  const std::string::size_type must = message.find(std::string(": ") + kMust);
  // Drops the colon, so "--size: must be 1 or more" reads "--size must be 1 or more".
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr && must != std::string::npos)
    message.erase(must, 1);
  return message;
}

int parseFailure(const CLI::App& app, const CLI::ParseError& error, const std::string& tool) {
  if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
  const CLI::App* command = &app;
  // Follows the parsed subcommands down to the innermost one, whose usage is shown. The loop below
  // climbs back up, putting each name in front, and the root's own name is replaced by tool.
  for (const CLI::App* sub = &app; !sub->get_subcommands().empty();)
    command = sub = sub->get_subcommands().front();
  std::string name;
  for (const CLI::App* c = command; c != &app; c = c->get_parent())
    name = " " + c->get_name() + name;
  name = tool + name;
  std::cerr << tool << ": " << parseProblem(app, error) << "\n"
            << CLI::Formatter().make_usage(command, name)
            << "Run with --help for more information.\n";
  return Usage;
}

CLI::Validator wholeNumber(long long min, long long max) {
  return CLI::Validator(
      [min, max](std::string& text) -> std::string {
        // Checking the characters first keeps out blanks, which strtoll would skip, and forms such
        // as 1.5. Misplaced signs as in "5-3" pass here and are caught by the end check.
        if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos)
          return std::string(kMust) + "be a whole number";
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        if (*end != '\0') return std::string(kMust) + "be a whole number";
        // On overflow strtoll returns the nearest limit of long long, which may equal min or max,
        // so errno is tested too and the sign tells which bound was passed.
        if (v < min || (errno == ERANGE && text[0] == '-'))
          return std::string(kMust) + "be " + std::to_string(min) + " or more";
        if (v > max || errno == ERANGE)
          return std::string(kMust) + "be " + std::to_string(max) + " or less";
        return "";
      },
      "");
}

CLI::Validator numberAtLeast(double min) {
  return CLI::Validator(
      [min](std::string& text) -> std::string {
        double v = 0;
        if (!readNumber(text, v)) return std::string(kMust) + "be a number";
        // The bound itself is accepted here, while numberAbove() refuses it: with 0 as the bound,
        // 0 passes this check and fails that one.
        if (v < min) return std::string(kMust) + "be " + numberText(min) + " or more";
        return "";
      },
      "");
}

CLI::Validator numberAbove(double min) {
  return CLI::Validator(
      [min](std::string& text) -> std::string {
        double v = 0;
        if (!readNumber(text, v)) return std::string(kMust) + "be a number";
        if (!(v > min)) return std::string(kMust) + "be more than " + numberText(min);
        return "";
      },
      "");
}

}  // namespace toolsupport
