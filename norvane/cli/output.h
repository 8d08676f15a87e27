// Where a command's graph goes: a file in the format of its extension, or standard output.
#pragma once

#include <string>

namespace nrv {

class Graph;
struct DrawingView;

namespace cli {

/// The format `out` will be written in: its extension, or for "-" (standard output) `format`,
/// "json" when that is empty; "vosviewer" for any `out` but "-". Throws UsageError for a format
/// that cannot go there.
std::string outputFormat(const std::string& out, const std::string& format);

/// Writes `graph` in the format outputFormat() chose, drawn as the bibliometrics layer says;
/// throws StatusError(WriteFailed) when it cannot.
void writeOutput(const Graph& graph, const std::string& out, const std::string& format);
/// The same, drawn as `view` says.
void writeOutput(const Graph& graph, const DrawingView& view, const std::string& out,
                 const std::string& format);

}  // namespace cli
}  // namespace nrv
