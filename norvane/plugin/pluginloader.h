// Loading of the plug-in libraries of a folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nrv {

/// A library that could not be loaded, and why.
struct PluginLoadFailure {
  std::string file;
  std::string message;
};

/// Opens every "*.so" file of `folder` (in name order) with dlopen, so that its static
/// factories register; libraries stay loaded for the life of the process. A library that fails
/// to open (the loader's message) or registers no plug-in is listed and skipped; loading goes
/// on. A missing or unreadable folder gives one failure naming the folder.
std::vector<PluginLoadFailure> loadPlugins(const std::string& folder);

/// Loads one library the same way; nothing on success (also when it was loaded before).
std::optional<PluginLoadFailure> loadPlugin(const std::string& file);

}  // namespace nrv
