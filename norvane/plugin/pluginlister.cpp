// The plug-in registry.
#include "norvane/plugin/pluginlister.h"

#include <stdexcept>

#include "norvane/plugin/error.h"

namespace nrv {

// Keeps a map from plug-in name to its factory and one metadata object, filled as factories
// register. Creating a plug-in goes back to the stored factory, while metadata queries are
// answered from the object built at registration.
PluginLister* PluginLister::instance() {
  // Built on first use, so static factories of any library may register in any order.
  static PluginLister lister;
  return &lister;
}

void PluginLister::registerPlugin(FactoryInterface* factory) {
  PluginLister* self = instance();
  // This object supplies the name and, once accepted, becomes the stored metadata; on an early
  // return the unique_ptr deletes it.
  std::unique_ptr<Plugin> info(factory->createPluginObject(nullptr));
  if (!info) return;
  std::string name = info->name();
  if (self->plugins_.count(name)) {
    error() << "a plug-in named \"" << name << "\" is already registered; the second is ignored"
            << std::endl;
    return;
  }
  self->plugins_.emplace(name, Entry{factory, std::move(info)});
  // Reached only after an insertion, so a refused duplicate leaves the count unchanged.
  ++self->registrations_;
}

Plugin* PluginLister::getPluginObject(const std::string& name, PluginContext* context) const {
  auto it = plugins_.find(name);
  return it == plugins_.end() ? nullptr : it->second.factory->createPluginObject(context);
}

bool PluginLister::pluginExists(const std::string& name) const { return plugins_.count(name) != 0; }

std::vector<std::string> PluginLister::availablePlugins() const {
  std::vector<std::string> names;
  for (const auto& p : plugins_) names.push_back(p.first);
  return names;
}

const Plugin& PluginLister::pluginInformation(const std::string& name) const {
  auto it = plugins_.find(name);
  if (it == plugins_.end()) throw std::out_of_range("no plug-in named \"" + name + "\"");
  // Entries are never erased, so the reference lasts as long as the registry.
  return *it->second.info;
}

}  // namespace nrv
