// The settings `norvane import` gives a plug-in beside those of the command line.
#pragma once

#include <string>
#include <vector>

#include "norvane/plugin/withparameter.h"

namespace nrv {
namespace cli {

struct AnalysisOptions;

/// The NAME=VALUE settings for plug-in `info` (named `name`): the threads of --threads first,
/// then `assignments`, in which a repeated "file::filename" names the files read after the first
/// one ("more files"), then what the outputs ask for: the nodes the network or the tables need,
/// the identity options, and no layout and only the fields the network reads (bibnet's
/// kNetworkFields, unless `assignments` name fields) when only the network or the tables are
/// written (their `format`, or `analysis.coauthors`). Throws UsageError when the plug-in has no
/// parameter for what was asked.
std::vector<std::string> importSettings(const WithParameter& info, const std::string& name,
                                        const std::vector<std::string>& assignments,
                                        const std::string& format, const AnalysisOptions& analysis,
                                        unsigned threads);

}  // namespace cli
}  // namespace nrv
