// Writing the resulting graph.
#include "norvane/cli/output.h"

#include <iostream>

#include "norvane/cli/status.h"
#include "norvane/io/export.h"

namespace nrv {
namespace cli {
namespace {

std::string formatList() {
  std::string list;
  for (const std::string& f : exportFormats()) list += (list.empty() ? "." : ", .") + f;
  return list;
}

}  // namespace

std::string outputFormat(const std::string& out, const std::string& format) {
  if (out == "-") {
    const std::string chosen = format.empty() ? "json" : format;
    if (!isStreamFormat(chosen))
      throw UsageError("the format \"" + chosen + "\" cannot be written to standard output");
    return chosen;
  }
  // The VOSviewer pair is two files, named after the map file; tables are a folder of files.
  if (format == "vosviewer" || format == "tables") return format;
  if (!format.empty() && format != pathFormat(out))
    throw UsageError("--format " + format + " is for standard output; \"" + out +
                     "\" is written in the format of its extension");
  if (!isExportPath(out))
    throw UsageError("unknown output format of \"" + out + "\" (use " + formatList() + ")");
  return pathFormat(out);
}

int writeOutput(const Graph& graph, const std::string& out, const std::string& format) {
  try {
    if (out == "-") {
      writeGraph(graph, outputFormat(out, format), std::cout);
      std::cout.flush();
      if (!std::cout) throw io_error("standard output: cannot be written");
    } else if (format == "vosviewer") {
      exportVosviewer(graph, out);
    } else {
      exportGraph(graph, out);
    }
  } catch (const std::exception& e) {
    std::cerr << "norvane: " << e.what() << "\n";
    return WriteFailed;
  }
  return Ok;
}

}  // namespace cli
}  // namespace nrv
