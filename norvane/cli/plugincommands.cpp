// The commands that describe plug-ins: plugins and help.
#include <iostream>

#include "norvane/cli/commands.h"
#include "norvane/cli/helptext.h"
#include "norvane/cli/status.h"
#include "norvane/plugin/importmodule.h"
#include "norvane/plugin/pluginlister.h"
#include "norvane/plugin/stringcollection.h"

namespace nrv {
namespace cli {
namespace {

// Prints each line of `text` behind `indent`. An empty text prints nothing, and a final newline
// adds no blank line: "a\n\nb" gives "a", a line holding only the indent, and "b".
void indented(const std::string& text, const char* indent) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::cout << indent << text.substr(start, end - start) << "\n";
    // After the last line this lands past the end of the text, which stops the loop.
    start = end + 1;
  }
}

}  // namespace

// Writes one block per plug-in to standard output, in the order the lister gives the names;
// parameters are left to showHelp.
int listPlugins() {
  PluginLister* lister = PluginLister::instance();
  for (const std::string& name : lister->availablePlugins()) {
    const Plugin& p = lister->pluginInformation(name);
    std::cout << name << "\n  category: " << p.category() << "\n  group: " << p.group()
              << "\n  release: " << p.release() << "\n  info: " << p.info() << "\n";
  }
  return Ok;
}

int showHelp(const std::string& name) {
  PluginLister* lister = PluginLister::instance();
  // The name is checked before its information is asked for, so a mistyped name ends as a usage
  // error.
  if (!lister->pluginExists(name)) throw UsageError("no plug-in named \"" + name + "\"");
  const Plugin& p = lister->pluginInformation(name);
  std::cout << p.name() << "\n  category: " << p.category() << "\n  group: " << p.group()
            << "\n  author: " << p.author() << "\n  date: " << p.date()
            << "\n  release: " << p.release() << " (for Norvane " << p.norvaneRelease() << ")"
            << "\n  info: " << p.info() << "\n";
  // The cast gives null for plug-ins that are not import modules, and they get no extensions line.
  if (auto* import = dynamic_cast<const ImportModule*>(&p)) {
    std::cout << "  file extensions:";
    for (const std::string& ext : import->fileExtensions()) std::cout << " " << ext;
    std::cout << "\n";
  }
  const auto& params = p.getParameters();
  std::cout << (params.empty() ? "No parameters.\n" : "Parameters:\n");
  for (const ParameterDescription& d : params) {
    std::cout << "  " << d.name << "\n    kind: " << d.typeName
              << (d.mandatory ? ", mandatory" : ", optional") << "\n";
    if (d.typeName == "StringCollection") {
      // The choices exactly as NAME=VALUE takes them; the help text may word them otherwise.
      StringCollection choices(d.defaultValue);
      std::cout << "    choices:";
      for (size_t k = 0; k < choices.size(); ++k)
        std::cout << (k ? ", \"" : " \"") << choices.at(static_cast<unsigned>(k)) << "\"";
      // The declared default text of this kind holds the choices, so the collection's current
      // entry is shown instead of that raw text.
      std::cout << "\n    default: \"" << choices.getCurrentString() << "\"\n";
    } else {
      std::cout << "    default: \"" << d.defaultValue << "\"\n";
    }
    // The markup is turned to plain text first, so that the indent applies to the final lines.
    indented(htmlToText(d.help), "    ");
  }
  return Ok;
}

}  // namespace cli
}  // namespace nrv
