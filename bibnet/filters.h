// Filters on a co-authorship network, applied in place.
#pragma once

namespace nrv {
class Graph;
}

namespace bibnet {

using nrv::Graph;

/// Each filter is off at its default. They apply in the order listed, each to what the one
/// before left.
struct NetworkFilters {
  int minPapers = 0;     ///< authors with fewer "papers" go
  double minWeight = 0;  ///< edges of a lower "weight" go
  bool dropIsolated = false;
  bool largestComponent = false;  ///< ties: the component of the lowest node id
  unsigned top = 0;               ///< keeps the N authors with most "papers" (ties: lower id first)
};

/// Deletes the nodes and edges the filters leave out; ids of the rest stay as they were.
void applyFilters(Graph& network, const NetworkFilters& filters);

}  // namespace bibnet
