// The subcommands of norvane; each returns an exit status (see status.h) or throws UsageError.
#pragma once

#include <string>
#include <vector>

namespace nrv {
namespace cli {

int listPlugins();
int showHelp(const std::string& name);
/// Unless `quiet`, ends with the summary line (importsummary.h) on standard error.
int runImport(const std::string& name, const std::vector<std::string>& assignments,
              const std::string& out, const std::string& format, bool quiet);
int runLayout(const std::string& in, const std::vector<std::string>& assignments,
              const std::string& out, const std::string& format);

}  // namespace cli
}  // namespace nrv
