// From a bibliography graph (or a saved network) to the laid-out co-author network: counting,
// filters, communities, centrality, colours and layout, in that order (the layout, which needs
// only the links, computed beside the analyses).
#pragma once

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "bibnet/coauthorship.h"
#include "bibnet/duplicates.h"
#include "bibnet/filters.h"
#include "norvane/analysis/centrality.h"
#include "norvane/analysis/communities.h"

namespace nrv {
class Graph;
class PluginProgress;
}  // namespace nrv

namespace bibnet {

struct NetworkOptions {
  CoauthorshipOptions counting;
  NetworkFilters filters;
  /// Publications read twice (see duplicates.h) count once.
  bool dedupe = true;
  /// Threads of the duplicates' and the community names' keys and words (0: every core). With
  /// 1, PageRank and the layout do not run beside the communities either.
  unsigned threads = 0;
  /// Finds communities anew; without it a saved network keeps the ones it has.
  bool findCommunities = false;
  nrv::analysis::CommunityOptions communities;
  nrv::analysis::BetweennessOptions betweenness;
  /// Networks of more authors get no betweenness unless it is asked for: even its estimate
  /// costs more there than the rest of the run.
  unsigned betweennessLimit = 100000;
  bool betweennessAsked = false;
  /// Called once the run reads `source` no more (once the network is made), for a caller that
  /// can free it then.
  std::function<void()> sourceDone;
  /// Ready once the source that sourceDone lets go of is deleted: what runs beside the analyses
  /// (the layout, the titles' words) begins then rather than add to its memory. Not valid: at
  /// once.
  std::shared_future<void> sourceFreed;
};

/// What makeNetwork() did, for the notes of a caller.
struct NetworkRun {
  unsigned communities = 0;  ///< found, when findCommunities
  double modularity = 0;     ///< of the communities found
  nrv::analysis::BetweennessRun betweenness{nrv::analysis::BetweennessRun::Skipped, 0};
  bool betweennessLeftOut = false;         ///< past betweennessLimit, not asked for
  std::vector<DuplicateMerge> duplicates;  ///< when dedupe
  AuthorPapers papers;                     ///< each author's publications in `source`
  std::size_t pseudoAuthorships = 0;       ///< left out with their authors
  std::size_t overMaxAuthors = 0;          ///< publications that made no links
  unsigned maxAuthors = 0;                 ///< the limit they were over

  /// What the run left out or merged, as phrases for a summary line ("12 duplicate
  /// publications merged").
  std::vector<std::string> summary() const;
};

/// Makes the laid-out network of `source` into the empty `network`; with `dedupe`, the duplicate
/// publications are deleted from `source` first. Each step is announced on `progress` as its
/// comment before it runs, the layout reporting its share done. Throws RecountRefused for counting
/// options on a saved network, std::runtime_error when an analysis or the layout fails.
NetworkRun makeNetwork(nrv::Graph& source, nrv::Graph& network, const NetworkOptions& options,
                       nrv::PluginProgress* progress = nullptr);

}  // namespace bibnet
