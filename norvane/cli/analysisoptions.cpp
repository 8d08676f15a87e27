// The co-authorship options and the run from a bibliography graph to a laid-out network.
#include "norvane/cli/analysisoptions.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <cmath>
#include <iostream>

#include "bibnet/coauthorship.h"
#include "bibnet/filters.h"
#include "norvane/analysis/centrality.h"
#include "norvane/analysis/communities.h"
#include "norvane/cli/progressbar.h"
#include "norvane/cli/status.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/valuetext.h"
#include "norvane/layout/fm3layout.h"

namespace nrv {
namespace cli {
namespace {

const char* const kNetworkOptions[] = {
    "--fractional",  "--years",         "--max-authors",       "--min-papers",
    "--min-weight",  "--drop-isolated", "--largest-component", "--top",
    "--communities", "--resolution",
};

// "FROM:TO", "FROM:", ":TO" or one year.
bool parseYears(const std::string& text, bibnet::CoauthorshipOptions& o) {
  if (text.empty()) return true;
  size_t colon = text.find(':');
  std::string from = text.substr(0, colon),
              to = colon == std::string::npos ? from : text.substr(colon + 1);
  if (from.empty() && to.empty()) return false;
  if (!from.empty() && !fromText(from, o.fromYear)) return false;
  if (!to.empty() && !fromText(to, o.toYear)) return false;
  return o.fromYear <= o.toYear;
}

}  // namespace

void addAnalysisOptions(CLI::App& c, AnalysisOptions& o, bool withSwitch) {
  if (withSwitch)
    c.add_flag("--coauthors", o.coauthors,
               "Write the weighted co-authorship network instead of the imported graph: the "
               "import runs as \"Authors & Publications\" whatever \"Nodes to import\" says, so "
               "single-author papers count too (default: off)");
  c.add_flag("--fractional", o.fractional,
             "Each joint publication of n authors adds 1/(n-1) to the weight of its pairs "
             "instead of 1 (default: off, whole counting)");
  c.add_option("--years", o.years,
               "FROM:TO (either side may be left open, or one year): publications outside the "
               "range, or without a year, are left out before counting (default: all)");
  c.add_option("--max-authors", o.maxAuthors,
               "Publications with more authors make no co-authorship links; they still count as "
               "papers (default: 0, no limit)")
      ->check(CLI::NonNegativeNumber);
  c.add_option("--min-papers", o.minPapers,
               "Drop authors with fewer papers. From a saved \"Authors\" graph, papers can only "
               "count co-authored publications (default: 0)")
      ->check(CLI::NonNegativeNumber);
  c.add_option("--min-weight", o.minWeight, "Drop links of a lower weight (default: 0)")
      ->check(CLI::NonNegativeNumber);
  c.add_flag("--drop-isolated", o.dropIsolated,
             "Drop authors left without a co-author (default: off)");
  c.add_flag("--largest-component", o.largestComponent,
             "Keep only the largest connected component (default: off)");
  c.add_option("--top", o.top, "Keep the N authors with most papers (default: 0, all)")
      ->check(CLI::NonNegativeNumber);
  c.add_option("--communities", o.communities,
               "Find communities with leiden (modularity) or louvain; alone it means leiden. "
               "\"community\" numbers them by size, 1 the largest, and colours follow "
               "(default: none)")
      ->expected(0, 1)
      ->check(CLI::IsMember({"leiden", "louvain"}));
  c.add_option("--resolution", o.resolution,
               "Resolution of the community search: above 1 more, smaller communities "
               "(default: 1)")
      ->check(CLI::Validator(
          [](std::string& text) {
            double v = 0;
            return fromText(text, v) && std::isfinite(v) && v > 0
                       ? std::string()
                       : "must be a positive finite number, got \"" + text + "\"";
          },
          "POSITIVE"));
  c.footer(
      "Filters apply in this order: --years, --max-authors, --min-papers, --min-weight, "
      "--drop-isolated, --largest-component, --top. Every network also gets PageRank and "
      "betweenness (estimated from the paths of some authors past 50,000 authors or 2e8 "
      "authors x links, with a note) and is laid out with "
      "\"FM^3 (OGDF)\". --format vosviewer -o map.txt writes map.txt and map_network.txt.");
}

bool anyNetworkOption(const CLI::App& c) {
  for (const char* name : kNetworkOptions)
    if (c.count(name) > 0) return true;
  return false;
}

std::string finishAnalysisOptions(const CLI::App& c, AnalysisOptions& o) {
  if (c.count("--communities") > 0 && o.communities.empty()) o.communities = "leiden";
  bibnet::CoauthorshipOptions counting;
  if (!parseYears(o.years, counting))
    return "--years takes FROM:TO, FROM:, :TO or one year (FROM not after TO), got \"" + o.years +
           "\"";
  return "";
}

std::string makeNetwork(const Graph& source, Graph& network, const AnalysisOptions& o) {
  bibnet::CoauthorshipOptions counting;
  counting.fractional = o.fractional;
  counting.maxAuthors = o.maxAuthors;
  parseYears(o.years, counting);
  try {
    bibnet::buildCoauthorship(source, network, counting);
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }

  bibnet::NetworkFilters filters;
  filters.minPapers = o.minPapers;
  filters.minWeight = o.minWeight;
  filters.dropIsolated = o.dropIsolated;
  filters.largestComponent = o.largestComponent;
  filters.top = o.top;
  bibnet::applyFilters(network, filters);

  try {
    if (!o.communities.empty()) {
      analysis::CommunityOptions c;
      c.method = o.communities == "louvain" ? analysis::CommunityMethod::Louvain
                                            : analysis::CommunityMethod::Leiden;
      c.resolution = o.resolution;
      c.threads = FM3Layout::defaultThreads();  // --threads: Leiden's starts at once
      analysis::detectCommunities(network, c);
    }
    analysis::computePageRank(network);
    analysis::BetweennessOptions betweenness;
    betweenness.threads = FM3Layout::defaultThreads();  // --threads, as for the layout
    const analysis::BetweennessRun b = analysis::computeBetweenness(network, betweenness);
    if (b.kind == analysis::BetweennessRun::Sampled)
      std::cerr << "norvane: note: betweenness estimated from the paths of " << b.sources << " of "
                << network.numberOfNodes() << " authors\n";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  analysis::colorByCommunity(network);

  TerminalProgress progress;
  std::string error;
  bool ok = network.applyPropertyAlgorithm(
      FM3Layout::kName, network.getProperty<LayoutProperty>("viewLayout"), error, &progress);
  progress.finish();
  return ok ? "" : "layout failed: " + error;
}

}  // namespace cli
}  // namespace nrv
