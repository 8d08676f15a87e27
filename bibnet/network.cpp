#include "bibnet/network.h"

#include <optional>
#include <stdexcept>

#include "bibnet/communitynames.h"

#include "norvane/graph/graph.h"
#include "norvane/graph/valuetext.h"
#include "norvane/layout/fm3layout.h"
#include "norvane/plugin/progress.h"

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

namespace {

void step(PluginProgress* progress, const char* name) {
  if (progress != nullptr) progress->setComment(name);
}

}  // namespace

NetworkRun makeNetwork(Graph& source, Graph& network, const NetworkOptions& o,
                       PluginProgress* progress) {
  NetworkRun run;
  if (o.dedupe) {
    step(progress, "duplicate publications");
    run.duplicates = mergeDuplicatePublications(source, o.threads);
  }
  step(progress, "co-author network");
  const CoauthorshipResult made = buildCoauthorship(source, network, o.counting, run.papers);
  run.pseudoAuthorships = made.pseudoAuthorships;
  run.overMaxAuthors = made.overMaxAuthors;
  run.maxAuthors = o.counting.maxAuthors;
  if (o.sourceDone) o.sourceDone();
  step(progress, "filters");
  applyFilters(network, o.filters);
  // On one thread, the steps take their turns.
  const bool beside = o.threads != 1;
  // What runs beside the analyses begins once the source is deleted, not to add to its memory.
  const std::shared_future<void> freed = o.sourceDone ? o.sourceFreed : std::shared_future<void>();
  // The drawing needs only the links, which are final here; the analyses' threads go first.
  std::optional<FM3LayoutAside> layout;
  if (beside) layout.emplace(network, freed);
  std::optional<analysis::PageRankAside> pageRank;
  // The names read the titles' words, which the communities do not change.
  std::optional<TitleWordsAside> words;
  if (beside && o.findCommunities) words.emplace(run.papers, o.threads, freed);
  if (o.findCommunities) {
    step(progress, "communities");
    // PageRank takes one core, which Leiden's starts (ours, not igraph's) and the names leave;
    // Louvain is igraph's, which cannot run beside it.
    if (beside && o.communities.method == analysis::CommunityMethod::Leiden)
      pageRank.emplace(network);
    const analysis::CommunityResult found = analysis::detectCommunities(network, o.communities);
    run.communities = found.communities;
    run.modularity = found.modularity;
    step(progress, "community names");
    nameCommunities(network, run.papers, o.threads, words ? &*words : nullptr);
  }
  step(progress, "PageRank");
  if (pageRank)
    pageRank->store(network);
  else
    analysis::computePageRank(network);
  if (o.betweennessAsked || network.numberOfNodes() <= o.betweennessLimit) {
    step(progress, "betweenness");
    run.betweenness = analysis::computeBetweenness(network, o.betweenness);
  } else {
    run.betweennessLeftOut = true;
  }
  analysis::colorByCommunity(network);

  step(progress, "layout");
  std::string error;
  auto* positions = network.getProperty<LayoutProperty>("viewLayout");
  if (layout ? !layout->store(*positions, progress, error)
             : !network.applyPropertyAlgorithm(FM3Layout::kName, positions, error, progress))
    throw std::runtime_error("layout failed: " + error);
  return run;
}

}  // namespace bibnet
