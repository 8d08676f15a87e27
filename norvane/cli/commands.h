// The subcommands of norvane; each returns Ok or Reported (status.h), or throws a StatusError.
#pragma once

#include <string>
#include <vector>

namespace nrv {
namespace cli {

struct AnalysisOptions;
struct Output;

int listPlugins();
int showHelp(const std::string& name);
/// Unless `quiet`, ends with the summary line (importsummary.h) on standard error. With
/// `analysis.coauthors`, the co-authorship network of the import is written instead.
int runImport(const std::string& name, const std::vector<std::string>& assignments,
              const std::vector<Output>& outputs, bool quiet, const AnalysisOptions& analysis);
int runAnalyse(const std::string& in, const std::vector<Output>& outputs,
               const AnalysisOptions& analysis);
int runLayout(const std::string& in, const std::vector<std::string>& assignments,
              const std::vector<Output>& outputs);

}  // namespace cli
}  // namespace nrv
