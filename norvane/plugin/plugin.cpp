// Plug-in metadata defaults, contexts and factories.
#include "norvane/plugin/plugin.h"

namespace nrv {
namespace {

// "4.9.0" gives "4" and "9"; missing parts are "0".
std::string releasePart(const std::string& release, unsigned index) {
  // Each pass moves start just past the next dot, so the loop ends at the first character of the
  // wanted part.
  size_t start = 0;
  for (unsigned k = 0; k < index; ++k) {
    start = release.find('.', start);
    if (start == std::string::npos) return "0";
    ++start;
  }
  // For "4.9.0" and index 1, start is 2 and the next dot is at 3, giving "9". With no further dot
  // the length is huge and substr clips it to the end.
  std::string part = release.substr(start, release.find('.', start) - start);
  // An empty part, as in "4..1" at index 1, also counts as "0".
  return part.empty() ? "0" : part;
}

}  // namespace

PluginContext::~PluginContext() = default;
Plugin::~Plugin() = default;
FactoryInterface::~FactoryInterface() = default;

std::string Plugin::icon() const { return ""; }
std::string Plugin::group() const { return ""; }
std::string Plugin::norvaneRelease() const { return NORVANE_RELEASE; }
// release() is virtual, so the derived plug-in's own text is split.
std::string Plugin::major() const { return releasePart(release(), 0); }
std::string Plugin::minor() const { return releasePart(release(), 1); }
std::string Plugin::norvaneMajor() const { return releasePart(norvaneRelease(), 0); }
std::string Plugin::norvaneMinor() const { return releasePart(norvaneRelease(), 1); }
int Plugin::id() const { return 0; }
std::string Plugin::programmingLanguage() const { return "C++"; }

}  // namespace nrv
