// Building a level graph from an edge list.
#include "norvane/layout/fm3/levelgraph.h"

namespace nrv {
namespace fm3 {

LevelGraph LevelGraph::fromEdges(unsigned n,
                                 const std::vector<std::pair<unsigned, unsigned>>& edges,
                                 double edgeLength) {
  LevelGraph g;
  g.offset.assign(n + 1, 0);
  for (const auto& e : edges)
    if (e.first != e.second) {
      ++g.offset[e.first + 1];
      ++g.offset[e.second + 1];
    }
  for (unsigned v = 0; v < n; ++v) g.offset[v + 1] += g.offset[v];
  std::vector<unsigned> fill(g.offset.begin(), g.offset.end() - 1);
  std::vector<unsigned> raw(g.offset[n]);
  for (const auto& e : edges)
    if (e.first != e.second) {
      raw[fill[e.first]++] = e.second;
      raw[fill[e.second]++] = e.first;
    }
  // Parallel edges go with a marker per neighbour, in O(n + m).
  std::vector<unsigned> seen(n, n);
  g.target.reserve(raw.size());
  std::vector<unsigned> offset(n + 1, 0);
  for (unsigned v = 0; v < n; ++v) {
    for (unsigned k = g.offset[v]; k < g.offset[v + 1]; ++k) {
      unsigned w = raw[k];
      if (seen[w] == v) continue;
      seen[w] = v;
      g.target.push_back(w);
    }
    offset[v + 1] = static_cast<unsigned>(g.target.size());
  }
  g.offset.swap(offset);
  g.length.assign(g.target.size(), edgeLength);
  g.mass.assign(n, 1.0);
  return g;
}

}  // namespace fm3
}  // namespace nrv
