#include "norvane/analysis/components.h"

#include <algorithm>
#include <numeric>

#include "norvane/graph/graph.h"

namespace nrv {
namespace analysis {

namespace {

// With path halving.
unsigned findRoot(std::vector<unsigned>& parent, unsigned x) {
  while (parent[x] != x) x = parent[x] = parent[parent[x]];
  return x;
}

}  // namespace

Components connectedComponents(const Graph& g) {
  Components c;
  c.root.resize(g.nodeIdBound());
  std::iota(c.root.begin(), c.root.end(), 0u);
  for (edge e : g.edges()) {
    unsigned a = findRoot(c.root, g.source(e).id), b = findRoot(c.root, g.target(e).id);
    // The lower id stays the root, so that a root is its component's lowest id.
    if (a != b) c.root[std::max(a, b)] = std::min(a, b);
  }
  c.size.assign(g.nodeIdBound(), 0);
  for (node n : g.nodes()) {
    const unsigned r = c.root[n.id] = findRoot(c.root, n.id);
    c.count += c.size[r]++ == 0;
  }
  for (node n : g.nodes())
    if (c.largest == UINT_MAX || c.size[n.id] > c.size[c.largest]) c.largest = n.id;
  return c;
}

}  // namespace analysis
}  // namespace nrv
