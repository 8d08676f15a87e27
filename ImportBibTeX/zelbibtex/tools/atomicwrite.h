// Writing an output file in full or not at all.
#ifndef ZELBIBTEX_TOOLS_ATOMICWRITE_H
#define ZELBIBTEX_TOOLS_ATOMICWRITE_H

#include <string>

namespace zelbibtool {

/// Makes `text` the content of `path`: written to a temporary file beside it, synced, and
/// renamed over it, so that readers see the old content or the whole new one. The file keeps
/// the mode of the one it replaces (0666 less the umask when new). Throws std::runtime_error
/// ("cannot write PATH: REASON"); `path` is then unchanged and no temporary file is left.
void writeAtomically(const std::string& path, const std::string& text);

}  // namespace zelbibtool

#endif
