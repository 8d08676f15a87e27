// Loading plug-in libraries with dlopen; the only file that knows of the dynamic loader.
#include "norvane/plugin/pluginloader.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "norvane/plugin/pluginlister.h"

namespace nrv {

std::optional<PluginLoadFailure> loadPlugin(const std::string& file) {
  // A library loaded before would register nothing the second time.
  static std::set<std::string> loaded;
  std::error_code ec;
  std::string canonical = std::filesystem::weakly_canonical(file, ec).string();
  if (ec) canonical = file;
  if (loaded.count(canonical)) return std::nullopt;
  unsigned before = PluginLister::instance()->registrationCount();
  dlerror();
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return PluginLoadFailure{file, why ? why : "cannot be opened"};
  }
  // Kept open: the registry holds factories that live in the library.
  loaded.insert(canonical);
  if (PluginLister::instance()->registrationCount() == before)
    return PluginLoadFailure{file, "registers no plug-in"};
  return std::nullopt;
}

std::vector<PluginLoadFailure> loadPlugins(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<PluginLoadFailure> failures;
  std::error_code ec;
  std::vector<std::string> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".so" && !it->is_directory()) files.push_back(it->path());
  if (ec) {
    failures.push_back({folder, ec.message()});
    return failures;
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    if (std::optional<PluginLoadFailure> r = loadPlugin(f)) failures.push_back(std::move(*r));
  }
  return failures;
}

}  // namespace nrv
