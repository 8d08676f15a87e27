// Plug-in parameters from the command line: NAME=VALUE texts as values of the declared kinds.
#pragma once

#include <string>
#include <vector>

#include "norvane/plugin/dataset.h"
#include "norvane/plugin/withparameter.h"

namespace nrv {
namespace cli {

/// The entry of `choices` that `text` names: the entry itself, or the same words with "and"
/// for "&" and any case (the way help texts often spell them); -1 when none or several match.
int choiceIndex(const std::vector<std::string>& choices, const std::string& text);

/// Every parameter of `plugin` with its declared default (a default that is no value of its
/// kind leaves the parameter unset), then each NAME=VALUE of `assignments`. Throws UsageError
/// naming the fault; `pluginName` is used in its messages.
DataSet parameterSet(const WithParameter& plugin, const std::string& pluginName,
                     const std::vector<std::string>& assignments);

}  // namespace cli
}  // namespace nrv
