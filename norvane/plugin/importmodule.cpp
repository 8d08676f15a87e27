// The import module base.
#include "norvane/plugin/importmodule.h"

namespace nrv {

// Takes what an import run works on from its context and supplies listing defaults that a derived
// import may override. dynamic_cast accepts a null pointer, so no separate test is needed.
ImportModule::ImportModule(const PluginContext* context) {
  if (auto* c = dynamic_cast<const AlgorithmContext*>(context)) {
    graph = c->graph;
    dataSet = c->dataSet;
    pluginProgress = c->pluginProgress;
  }
}

std::string ImportModule::icon() const { return ":/norvane/gui/icons/32/plugin_import_export.png"; }
std::string ImportModule::category() const { return "Import"; }
std::list<std::string> ImportModule::fileExtensions() const { return {}; }
std::string ImportModule::getGroup() const { return "Import"; }

}  // namespace nrv
