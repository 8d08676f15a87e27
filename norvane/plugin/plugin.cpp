// Plug-in bases: metadata defaults, parameters, import modules and algorithms.
#include "norvane/plugin/plugin.h"

#include "norvane/plugin/algorithm.h"
#include "norvane/plugin/importmodule.h"

namespace nrv {
namespace {

// "4.9.0" gives "4" and "9"; missing parts are "0".
std::string releasePart(const std::string& release, unsigned index) {
  size_t start = 0;
  for (unsigned k = 0; k < index; ++k) {
    start = release.find('.', start);
    if (start == std::string::npos) return "0";
    ++start;
  }
  std::string part = release.substr(start, release.find('.', start) - start);
  return part.empty() ? "0" : part;
}

void takeContext(const PluginContext* context, Graph*& graph, DataSet*& dataSet,
                 PluginProgress*& progress) {
  if (auto* c = dynamic_cast<const AlgorithmContext*>(context)) {
    graph = c->graph;
    dataSet = c->dataSet;
    progress = c->pluginProgress;
  }
}

}  // namespace

PluginContext::~PluginContext() = default;
WithParameter::~WithParameter() = default;
Plugin::~Plugin() = default;
FactoryInterface::~FactoryInterface() = default;

const ParameterDescription* WithParameter::getParameter(const std::string& name) const {
  for (const auto& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

std::string Plugin::icon() const { return ""; }
std::string Plugin::group() const { return ""; }
std::string Plugin::norvaneRelease() const { return NORVANE_RELEASE; }
std::string Plugin::major() const { return releasePart(release(), 0); }
std::string Plugin::minor() const { return releasePart(release(), 1); }
std::string Plugin::norvaneMajor() const { return releasePart(norvaneRelease(), 0); }
std::string Plugin::norvaneMinor() const { return releasePart(norvaneRelease(), 1); }
int Plugin::id() const { return 0; }
std::string Plugin::programmingLanguage() const { return "C++"; }

ImportModule::ImportModule(const PluginContext* context) {
  takeContext(context, graph, dataSet, pluginProgress);
}
std::string ImportModule::icon() const { return ":/norvane/gui/icons/32/plugin_import_export.png"; }
std::string ImportModule::category() const { return "Import"; }
std::list<std::string> ImportModule::fileExtensions() const { return {}; }
std::string ImportModule::getGroup() const { return "Import"; }

Algorithm::Algorithm(const PluginContext* context) {
  takeContext(context, graph, dataSet, pluginProgress);
}
std::string Algorithm::category() const { return "Algorithm"; }
bool Algorithm::check(std::string&) { return true; }
std::string LayoutAlgorithm::category() const { return "Layout"; }

}  // namespace nrv
