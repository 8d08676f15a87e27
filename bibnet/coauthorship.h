// The weighted co-authorship network of a bibliography graph.
#pragma once

#include <climits>
#include <cstddef>

namespace nrv {
class Graph;
}

namespace bibnet {

using nrv::Graph;

/// What counts before the network is made.
struct CoauthorshipOptions {
  /// Each joint publication of n authors adds 1/(n-1) to the weight of its pairs, instead of 1.
  bool fractional = false;
  /// Publications outside [fromYear, toYear] are left out entirely; with a bound set, so are
  /// publications without a year (0).
  int fromYear = INT_MIN, toYear = INT_MAX;
  /// Publications with more authors count as papers of their authors but make no edges (0: no
  /// limit).
  unsigned maxAuthors = 0;
  /// Authors named like placeholders (isPseudoAuthor of their "name") stay in the network;
  /// by default they and their links are left out.
  bool keepPseudoAuthors = false;
};

/// What the making of a network left out.
struct CoauthorshipResult {
  /// Distinct (publication, author) links of the pseudo-authors left out.
  std::size_t pseudoAuthorships = 0;
};

/// Fills the empty `network` with one node per author who has a publication counted, and one
/// undirected edge per pair of distinct authors who share one, and marks it undirected.
///
/// `source` is either an "Authors & Publications" graph (publications are the nodes with a
/// non-empty "key", their year in the node "year"; every other node is an author), or an
/// "Authors" graph, whose co-author edges make the publications: the edges of one non-empty
/// "key" are one publication (year in the edge "year"), an edge without one is a publication of
/// its own. There an author's single-author papers cannot be seen.
///
/// A saved network (undirected, with node "papers" and edge double "weight") is taken as it is,
/// its ids made dense and its communities cleared, so that it can be filtered again; counting
/// options then throw std::invalid_argument, since its publications are gone.
///
/// Authors keep "name", "viewLabel", "spellings" and "identity key" and the laboratory properties
/// "from Kevra" and "Kevra team", and get int "papers" (distinct publications), "first year" and
/// "last year" (of those with a year above 0; 0 when none), "co-authors" (distinct), and
/// "community" 0. Edges get double "weight" and int "first year", "last year". Nodes follow the
/// order of their authors in `source`; edges go from the lower to the higher node id, sorted.
CoauthorshipResult buildCoauthorship(const Graph& source, Graph& network,
                                     const CoauthorshipOptions& options = {});

}  // namespace bibnet
