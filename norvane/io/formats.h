// The graph file formats the host knows: one row each, read by the writers' and readers'
// dispatch, the command line's checks and its help.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace nrv {

class Graph;
struct DrawingView;

/// One format, named by its file extension.
struct FileFormat {
  using Writer = void (*)(const Graph& graph, std::ostream& out, const DrawingView& view);
  using Reader = void (*)(std::istream& in, Graph& graph, const std::string& fileName);

  const char* extension;  ///< lower case, without the dot
  Writer write;           ///< nullptr when the host does not write it
  Reader read;            ///< nullptr when the host does not read it
  /// Whether the writer needs nothing but a stream, so that it can go to standard output.
  bool streams;
};

/// Every format, in the order the help lists them.
const std::vector<FileFormat>& fileFormats();

/// The row of `extension` (lower case), or nullptr.
const FileFormat* findFileFormat(const std::string& extension);

/// What a format is listed for.
enum class FormatUse { Write, Read, Stream };
/// Whether `f` serves `use`.
bool serves(const FileFormat& f, FormatUse use);
/// The formats that serve `use`, as ".json, .graphml, ..." (as "json, graphml, ..." without
/// `dots`).
std::string formatList(FormatUse use, bool dots = true);

}  // namespace nrv
