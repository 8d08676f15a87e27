// The co-authorship options of `norvane import` and `norvane analyse`, and the run they ask for.
#pragma once

#include <cstddef>
#include <string>

namespace CLI {
class App;
}

namespace nrv {

class Graph;

namespace cli {

struct AnalysisOptions {
  bool coauthors = false, fractional = false, dropIsolated = false, largestComponent = false;
  std::string years, communities;
  unsigned maxAuthors = 0, top = 0;
  int minPapers = 0;
  double minWeight = 0, resolution = 1;
  // Author identity: import only, but for --keep-pseudo-authors.
  std::string identity, thesaurus, identityReport;
  bool keepPseudoAuthors = false;
};

/// Declares the options on `command`; `--coauthors` only where `withSwitch` (on import; analyse
/// always makes the network).
void addAnalysisOptions(CLI::App& command, AnalysisOptions& options, bool withSwitch);

/// Whether an option other than --coauthors was given.
bool anyNetworkOption(const CLI::App& command);

/// Completes the options after parsing (--communities alone is Leiden) and returns a usage
/// fault (a --years that is no range), or "".
std::string finishAnalysisOptions(const CLI::App& command, AnalysisOptions& options);

/// Makes the laid-out network of `source` into the empty `network`, with options that passed
/// finishAnalysisOptions(). Returns "" when done, else a one-line message; notes (betweenness
/// estimated) go to standard error. Throws UsageError for counting options on a saved network.
/// `pseudoAuthorships`, when given, receives the authorships of pseudo-authors left out.
std::string makeNetwork(const Graph& source, Graph& network, const AnalysisOptions& options,
                        std::size_t* pseudoAuthorships = nullptr);

}  // namespace cli
}  // namespace nrv
