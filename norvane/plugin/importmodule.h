// The base of import plug-ins, which fill a graph the host owns.
#pragma once

#include <list>
#include <string>

#include "norvane/plugin/plugin.h"

namespace nrv {

/// Names under which an import may leave, in its data set after importGraph(), what it read
/// (unsigned values), for the host to report: the entries read, those passed over as
/// duplicates, and the errors it reported.
struct ImportReport {
  static constexpr const char* entries = "import::entries";
  static constexpr const char* duplicates = "import::duplicates";
  static constexpr const char* errors = "import::errors";
};

/// An import: the host fills `dataSet` with parameter values, then calls importGraph().
class ImportModule : public Plugin {
 public:
  /// Takes graph, data set and progress from `context` when it is an AlgorithmContext;
  /// otherwise (also for nullptr) they stay null.
  explicit ImportModule(const PluginContext* context);
  /// ":/norvane/gui/icons/32/plugin_import_export.png"
  std::string icon() const override;
  /// "Import"
  std::string category() const override;
  /// File extensions (without dot) the import reads.
  virtual std::list<std::string> fileExtensions() const;
  /// "Import"
  virtual std::string getGroup() const;
  /// Fills `graph`; false means failure, with the reason in the progress object.
  virtual bool importGraph() = 0;

  Graph* graph = nullptr;
  DataSet* dataSet = nullptr;
  PluginProgress* pluginProgress = nullptr;
};

}  // namespace nrv
