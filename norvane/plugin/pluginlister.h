// The process-wide registry of plug-in factories, looked up by plug-in name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "norvane/plugin/plugin.h"

namespace nrv {

/// One registry per process: it lives in libnorvane, which every plug-in links.
class PluginLister {
 public:
  static PluginLister* instance();

  /// Registers `factory` (not owned; it must outlive the registry's use of it, as a static
  /// object of a library that is never unloaded does) under the name of an object it creates
  /// with a null context. A second factory for a registered name is refused with a line on
  /// error().
  static void registerPlugin(FactoryInterface* factory);

  /// A new plug-in of that name created with `context`, owned by the caller; nullptr when the
  /// name is unknown.
  Plugin* getPluginObject(const std::string& name, PluginContext* context) const;
  bool pluginExists(const std::string& name) const;
  /// Registered names, sorted.
  std::vector<std::string> availablePlugins() const;
  /// The metadata object of a registered plug-in; throws std::out_of_range for unknown names.
  const Plugin& pluginInformation(const std::string& name) const;
  /// Number of registrations so far (the loader tells by it whether a library registered any).
  unsigned registrationCount() const { return registrations_; }

 private:
  PluginLister() = default;
  struct Entry {
    FactoryInterface* factory;
    std::unique_ptr<Plugin> info;
  };
  std::map<std::string, Entry> plugins_;
  unsigned registrations_ = 0;
};

}  // namespace nrv
