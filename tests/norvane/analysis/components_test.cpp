// Connected components: roots, sizes, their number and the largest one.
#include "norvane/analysis/components.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "norvane/graph/graph.h"

namespace nrv {
namespace {

struct Case {
  const char* name;
  unsigned nodes;
  std::vector<std::pair<unsigned, unsigned>> edges;
  std::vector<unsigned> deleted;
  std::vector<unsigned> root;  // by node id
  unsigned count;
  unsigned largest;
};

TEST(ConnectedComponents, RootsSizesAndTheLargest) {
  const Case cases[] = {
      {"empty", 0, {}, {}, {}, 0, UINT_MAX},
      {"isolated nodes", 3, {}, {}, {0, 1, 2}, 3, 0},
      // Edges that join high ids first still leave the lowest id as the root.
      {"chain from the top", 5, {{4, 3}, {3, 2}, {1, 0}, {2, 1}}, {}, {0, 0, 0, 0, 0}, 1, 0},
      // Ties go to the component met first in node order, not to the one joined first.
      {"tie", 4, {{3, 2}, {1, 0}}, {}, {0, 0, 2, 2}, 2, 0},
      {"larger later", 5, {{0, 1}, {2, 3}, {3, 4}}, {}, {0, 0, 2, 2, 2}, 2, 2},
      {"self loop and parallel edges", 3, {{1, 1}, {0, 2}, {2, 0}}, {}, {0, 1, 0}, 2, 0},
      // A deleted node counts in no component and roots only itself.
      {"deleted node", 4, {{1, 2}, {2, 3}}, {0}, {0, 1, 1, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graph g;
    g.setDirected(false);
    std::vector<node> n;
    g.addNodes(c.nodes, n);
    for (const auto& [s, t] : c.edges) g.addEdge(n[s], n[t]);
    for (unsigned d : c.deleted) g.delNode(n[d]);
    const analysis::Components got = analysis::connectedComponents(g);
    EXPECT_EQ(got.root, c.root);
    EXPECT_EQ(got.count, c.count);
    EXPECT_EQ(got.largest, c.largest);
    std::vector<unsigned> size(c.nodes, 0);
    for (node m : g.nodes()) ++size[c.root[m.id]];
    EXPECT_EQ(got.size, size);
  }
}

}  // namespace
}  // namespace nrv
