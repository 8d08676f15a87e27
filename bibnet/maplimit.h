// What an interactive map of a very large co-author network shows: a browser draws a few hundred
// thousand discs and links at most, so the map gets the core of the network.
#pragma once

#include <cstddef>
#include <string>

namespace nrv {
class Graph;
}

namespace bibnet {

struct MapLimit {
  /// Most authors shown; 0: no limit at all.
  unsigned authors = 100000;
  /// Most links shown, as fewer authors can still have too many.
  std::size_t links = 1000000;
};

/// Cuts `network` down in place, node and edge ids kept, when it has more authors or links than
/// `limit` allows: to the authors with most "papers" of its largest component (ties: the lower
/// node id; the largest component is that of the lowest id among equals), and the links among
/// them, of which the heaviest (ties: the lower edge id) when they are still too many. Returns
/// what was left out as a sentence ("Only the 3 authors with most papers of the largest
/// component are shown; 2 authors and 4 links are left out."), or "" when nothing was.
std::string limitForMap(nrv::Graph& network, const MapLimit& limit);

}  // namespace bibnet
