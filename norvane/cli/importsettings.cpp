// The settings `norvane import` gives a plug-in beside those of the command line.
#include "norvane/cli/importsettings.h"

#include "bibnet/vocabulary.h"
#include "norvane/cli/analysisoptions.h"
#include "norvane/cli/status.h"

namespace nrv {
namespace cli {
namespace {

bool assigns(const std::string& assignment, const std::string& parameter) {
  return assignment.size() > parameter.size() && assignment[parameter.size()] == '=' &&
         assignment.compare(0, parameter.size(), parameter) == 0;
}

std::string setting(const std::string& parameter, const std::string& value) {
  return parameter + "=" + value;
}

}  // namespace

std::vector<std::string> importSettings(const WithParameter& info, const std::string& name,
                                        const std::vector<std::string>& assignments,
                                        const std::string& format, const AnalysisOptions& analysis,
                                        unsigned threads) {
  std::vector<std::string> settings;
  // The threads of --threads read the file too, unless a setting names others.
  if (info.getParameter(bibnet::kThreadsParameter) != nullptr)
    settings.push_back(setting(bibnet::kThreadsParameter, std::to_string(threads)));
  // A file named again is read after the others, into the same bibliography.
  const std::string file = bibnet::kFileParameter;
  bool fileGiven = false;
  for (const std::string& a : assignments) {
    if (!assigns(a, file)) {
      settings.push_back(a);
    } else if (!fileGiven) {
      fileGiven = true;
      settings.push_back(a);
    } else if (info.getParameter(bibnet::kMoreFilesParameter) != nullptr) {
      settings.push_back(setting(bibnet::kMoreFilesParameter, a.substr(file.size() + 1)));
    } else {
      throw UsageError("\"" + name + "\" reads one file: \"" + file + "\" is given twice");
    }
  }
  const bool network = analysis.coauthors || format == "tables";
  // The network needs the publications, single-author ones included.
  if (network && info.getParameter(bibnet::kNodesParameter) != nullptr)
    settings.push_back(setting(bibnet::kNodesParameter, bibnet::kAuthorsAndPublicationsChoice));
  // Nobody sees the imported graph's positions: the network is laid out on its own, and the
  // tables have none.
  if (network && info.getParameter(bibnet::kLayOutParameter) != nullptr)
    settings.push_back(setting(bibnet::kLayOutParameter, "false"));
  // Of the fields only those the network reads, unless the settings name some: the rest would
  // be memory held for nobody.
  bool fieldsGiven = false;
  for (const std::string& a : assignments)
    if (assigns(a, bibnet::kFieldsParameter)) fieldsGiven = true;
  if (network && !fieldsGiven && info.getParameter(bibnet::kFieldsParameter) != nullptr)
    for (const char* field : bibnet::kNetworkFields)
      settings.push_back(setting(bibnet::kFieldsParameter, field));
  // Identity: the network counts people, so it matches full first names unless told otherwise.
  std::string identity = analysis.identity;
  bool identityGiven = false;
  for (const std::string& a : assignments)
    if (assigns(a, bibnet::kIdentityParameter)) identityGiven = true;
  if (identity.empty() && analysis.coauthors && !identityGiven) identity = "full";
  if (!identity.empty() || !analysis.thesaurus.empty()) {
    if (info.getParameter(bibnet::kIdentityParameter) == nullptr)
      throw UsageError("\"" + name +
                       "\" has no author identity to choose (--identity, --thesaurus)");
    if (!identity.empty())
      settings.push_back(setting(bibnet::kIdentityParameter, identity == "full"
                                                                 ? bibnet::kFullNamesChoice
                                                                 : bibnet::kInitialsChoice));
    if (!analysis.thesaurus.empty())
      settings.push_back(setting(bibnet::kThesaurusParameter, analysis.thesaurus));
  }
  return settings;
}

}  // namespace cli
}  // namespace nrv
