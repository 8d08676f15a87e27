/*
 * Turns a bibliography graph or saved network into a laid-out co-author network and keeps the
 * figures of the run for a summary. Filters come before communities, PageRank and betweenness, so
 * these measure only the authors and links that were kept. The layout comes last and writes its
 * positions to "viewLayout".
 */
#include "bibnet/network.h"

#include <stdexcept>

#include "bibnet/communitynames.h"

#include "norvane/graph/graph.h"
#include "norvane/graph/valuetext.h"
#include "norvane/layout/fm3layout.h"

namespace bibnet {

using namespace nrv;

// Counts of zero give no phrase, so a run with nothing to tell returns an empty list.
std::vector<std::string> NetworkRun::summary() const {
  std::vector<std::string> phrases;
  if (communities > 0) {
    phrases.push_back(groupedText(communities) +
                      (communities == 1 ? " community" : " communities") + ", modularity " +
                      fixedText(modularity, 4));
  }
  if (overMaxAuthors > 0)
    phrases.push_back(groupedText(overMaxAuthors) + (overMaxAuthors == 1 ? " paper" : " papers") +
                      " of more than " + std::to_string(maxAuthors) + " authors without links");
  if (pseudoAuthorships > 0)
    phrases.push_back(groupedText(pseudoAuthorships) +
                      (pseudoAuthorships == 1 ? " authorship" : " authorships") +
                      " by pseudo-authors left out");
  if (!duplicates.empty())
    phrases.push_back(groupedText(duplicates.size()) + (duplicates.size() == 1
                                                            ? " duplicate publication merged"
                                                            : " duplicate publications merged"));
  return phrases;
}

NetworkRun makeNetwork(Graph& source, Graph& network, const NetworkOptions& o,
                       PluginProgress* progress) {
  NetworkRun run;
  // Has to come before the counting, or a paper under two keys would count twice for its authors.
  if (o.dedupe) run.duplicates = mergeDuplicatePublications(source);
  const CoauthorshipResult made = buildCoauthorship(source, network, o.counting, run.papers);
  run.pseudoAuthorships = made.pseudoAuthorships;
  run.overMaxAuthors = made.overMaxAuthors;
  run.maxAuthors = o.counting.maxAuthors;
  applyFilters(network, o.filters);
  if (o.findCommunities) {
    const analysis::CommunityResult found = analysis::detectCommunities(network, o.communities);
    run.communities = found.communities;
    run.modularity = found.modularity;
    // Needs the communities just found and the publications buildCoauthorship() put in run.papers.
    nameCommunities(source, network, run.papers);
  }
  analysis::computePageRank(network);
  run.betweenness = analysis::computeBetweenness(network, o.betweenness);
  // Stands outside the branch above, so communities that came with a saved network are coloured
  // too.
  analysis::colorByCommunity(network);

  std::string error;
  // A failed layout is reported through `error` and becomes an exception; the changes already made
  // to both graphs are not undone.
  if (!network.applyPropertyAlgorithm(
          FM3Layout::kName, network.getProperty<LayoutProperty>("viewLayout"), error, progress))
    throw std::runtime_error("layout failed: " + error);
  return run;
}

}  // namespace bibnet
