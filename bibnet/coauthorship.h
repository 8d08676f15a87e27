// The weighted co-authorship network of a bibliography graph.
#pragma once

#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "norvane/graph/types.h"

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
  /// Whether maxAuthors was asked for: a limit that is only a default refuses no saved network.
  bool maxAuthorsAsked = true;
  /// Authors named like placeholders (isPseudoAuthor of their "name") stay in the network;
  /// by default they and their links are left out.
  bool keepPseudoAuthors = false;
  /// Threads to count on; 0: every usable core. The network is the same for any number.
  unsigned threads = 0;
};

/// What the making of a network left out.
struct CoauthorshipResult {
  /// Distinct (publication, author) links of the pseudo-authors left out.
  std::size_t pseudoAuthorships = 0;
  /// Publications counted with more than maxAuthors authors, which made no links.
  std::size_t overMaxAuthors = 0;
};

/// A counting option given for a saved network, whose publications are gone; option() names
/// the member of CoauthorshipOptions ("fractional", "maxAuthors", "fromYear", "toYear").
class RecountRefused : public std::invalid_argument {
 public:
  explicit RecountRefused(std::string option)
      : std::invalid_argument("CoauthorshipOptions::" + option +
                              " needs the publications, which a saved co-authorship network no "
                              "longer has"),
        option_(std::move(option)) {}
  const std::string& option() const { return option_; }

 private:
  std::string option_;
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
/// with its communities, its ids made dense, so that it can be filtered again; counting options
/// then throw RecountRefused.
///
/// Authors keep "name", "viewLabel", "spellings" and "identity key" and the laboratory properties
/// "from Kevra" and "Kevra team", and get int "papers" (distinct publications), "first year" and
/// "last year" (of those with a year above 0; 0 when none), "co-authors" (distinct), and
/// "community" 0. Edges get double "weight" and int "first year", "last year". Nodes follow the
/// order of their authors in `source`; edges go from the lower to the higher node id, sorted.
CoauthorshipResult buildCoauthorship(const Graph& source, Graph& network,
                                     const CoauthorshipOptions& options = {});

/// The publications of each author of a network, as nodes of the graph it was made from, with
/// what the names and drawings read of them, so that the source may go once the network is made.
struct AuthorPapers {
  std::vector<nrv::node> publications;  ///< the counted publication nodes of the source
  std::vector<std::string> titles;      ///< by publication: its title as written
  std::vector<int> years;               ///< by publication: countedYear() of its year
  std::vector<size_t> start;            ///< by network node id: [start[n], start[n + 1])
  std::vector<unsigned> papers;         ///< indices into `publications`, ascending

  size_t count(unsigned n) const { return n + 1 < start.size() ? start[n + 1] - start[n] : 0; }
};

/// buildCoauthorship(), and for an "Authors & Publications" source each author's counted
/// publications into `papers` (left empty for other sources).
CoauthorshipResult buildCoauthorship(const Graph& source, Graph& network,
                                     const CoauthorshipOptions& options, AuthorPapers& papers);

}  // namespace bibnet
