// The co-authorship options of `norvane import` and `norvane analyse`, and the run they ask for.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace bibnet {
struct NetworkRun;
}

namespace nrv {

class Graph;

namespace cli {

struct AnalysisOptions {
  bool coauthors = false, fractional = false, dropIsolated = false, largestComponent = false;
  bool dedupe = true;
  std::string years, communities, duplicatesReport;
  /// Papers of more authors make no links unless --max-authors says otherwise, as the large
  /// collaborations' author lists would bury everyone else's links.
  unsigned maxAuthors = 25, top = 0;
  bool maxAuthorsAsked = false;
  /// Betweenness even past bibnet's author limit for it.
  bool betweenness = false;
  int minPapers = 0;
  double minWeight = 0, resolution = 1;
  // Author identity: import only, but for --keep-pseudo-authors.
  std::string identity, thesaurus, identityReport;
  bool keepPseudoAuthors = false;
  /// The summary's tab-separated file; the most authors of a map (0: all).
  std::string summary;
  unsigned mapLimit = 100000;
};

/// Declares the options on `command`; `--coauthors` only where `withSwitch` (on import; analyse
/// always makes the network).
void addAnalysisOptions(CLI::App& command, AnalysisOptions& options, bool withSwitch);

/// Whether an option other than --coauthors was given.
bool anyNetworkOption(const CLI::App& command);

/// Completes the options after parsing (--communities alone is Leiden); throws UsageError for a
/// --years that is no range.
void finishAnalysisOptions(const CLI::App& command, AnalysisOptions& options);

/// Makes the laid-out network of `source` into the empty `network`, with options that passed
/// finishAnalysisOptions() (duplicate publications are deleted from `source`), and writes the
/// duplicates report when asked; notes (betweenness estimated) go to standard error, and what
/// the run did to `run`. Throws Failure (status.h) when it cannot be made, UsageError for
/// counting options on a saved network. `sourceDone`, when given, is called once the run reads
/// `source` no more; `sourceFreed` is ready once its memory is back (see NetworkOptions).
void makeNetwork(Graph& source, Graph& network, const AnalysisOptions& options,
                 bibnet::NetworkRun* run = nullptr, std::function<void()> sourceDone = {},
                 std::shared_future<void> sourceFreed = {});

}  // namespace cli
}  // namespace nrv
