// Building a level graph from an edge list, and renumbering one.
#include "norvane/layout/fm3/levelgraph.h"

#include <algorithm>

#include "norvane/layout/fm3/parallel.h"

namespace nrv {
namespace fm3 {

// Builds adjacency arrays by counting and then filling, and permutes them in place of the old
// ones. Building takes two passes over the edges, one to size each node's row and one to fill it,
// then compacts the rows to drop repeats. Renumbering lays out new rows, fills them through the
// old offsets and swaps the offsets in last.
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
  // Running sums turn degrees into row starts: edges (0,1), (1,0), (1,2) on three nodes give
  // degrees 2, 3, 1 and offsets 0, 2, 5, 6.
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
      // The start value n matches no node, and v only grows, so marks of earlier rows never need
      // clearing.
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

std::vector<unsigned> renumber(LevelGraph& g, const std::vector<unsigned>& order,
                               const Workers* workers) {
  constexpr std::size_t kChunk = 1024;
  const unsigned n = g.numberOfNodes();
  std::vector<unsigned> rank(n);
  // Inverts the permutation: order {2, 0, 1} gives rank {1, 2, 0}. Each entry is written once, so
  // chunks cannot collide.
  parallelFor(workers, n, kChunk,
              [&](std::size_t i) { rank[order[i]] = static_cast<unsigned>(i); });
  std::vector<unsigned> offset(n + 1, 0);
  for (unsigned i = 0; i < n; ++i)
    offset[i + 1] = offset[i] + (g.offset[order[i] + 1] - g.offset[order[i]]);
  // One array at a time, so that at most one of them is held twice.
  {
    std::vector<unsigned> target(g.target.size());
    parallelFor(workers, n, kChunk, [&](std::size_t i) {
      for (unsigned k = g.offset[order[i]], to = offset[i]; k < g.offset[order[i] + 1]; ++k)
        target[to++] = rank[g.target[k]];
    });
    g.target.swap(target);
  }
  {
    std::vector<double> length(g.length.size());
    parallelFor(workers, n, kChunk, [&](std::size_t i) {
      std::copy(g.length.begin() + g.offset[order[i]], g.length.begin() + g.offset[order[i] + 1],
                length.begin() + offset[i]);
    });
    g.length.swap(length);
  }
  std::vector<double> mass(n);
  parallelFor(workers, n, kChunk, [&](std::size_t i) { mass[i] = g.mass[order[i]]; });
  g.mass.swap(mass);
  // Swapped last, as the copies above find the old rows through g.offset.
  g.offset.swap(offset);
  return rank;
}

}  // namespace fm3
}  // namespace nrv
