/*
 * Cuts an oversized network down in place and words what was dropped. A network within both limits
 * is left alone; otherwise the nodes to keep are chosen first, from the largest component and by
 * paper count, and the rest are deleted in one call. Only then are the remaining links counted, so
 * the heaviest are picked from links whose two ends both stay.
 */
#include "bibnet/maplimit.h"

#include <algorithm>
#include <vector>

#include "bibnet/vocabulary.h"
#include "norvane/analysis/components.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/graph/valuetext.h"

namespace bibnet {

using namespace nrv;

namespace {

// The nodes of the largest component, ties to the one with the lowest node id.
std::vector<node> largestComponent(const Graph& g) {
  const analysis::Components c = analysis::connectedComponents(g);
  std::vector<node> kept;
  for (node n : g.nodes())
    if (c.root[n.id] == c.largest) kept.push_back(n);
  return kept;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return groupedText(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string limitForMap(Graph& g, const MapLimit& limit) {
  if (limit.authors == 0 || g.numberOfNodes() == 0) return "";
  if (g.numberOfNodes() <= limit.authors && g.numberOfEdges() <= limit.links) return "";
  // Taken before anything is deleted, as the closing sentence reports the differences.
  const std::size_t authors = g.numberOfNodes(), linkCount = g.numberOfEdges();

  std::vector<node> kept = largestComponent(g);
  // Also guards the sort below, whose middle must not lie past the end of `kept`.
  const bool top = kept.size() > limit.authors;
  if (top) {
    const auto* papers = findProperty<IntegerProperty>(g, kPapers);
    auto more = [&](node a, node b) {
      const int pa = papers ? papers->getNodeValue(a) : 0,
                pb = papers ? papers->getNodeValue(b) : 0;
      return pa != pb ? pa > pb : a.id < b.id;
    };
    // Only the front needs sorting. With a limit of 2 and papers 3, 5, 3 on nodes 0, 1, 2, nodes 1
    // and 0 stay: the tie at 3 goes to the lower id.
    std::partial_sort(kept.begin(), kept.begin() + limit.authors, kept.end(), more);
    kept.resize(limit.authors);
  }
  std::vector<char> keep(g.nodeIdBound(), 0);
  for (node n : kept) keep[n.id] = 1;
  // At once: one by one, each link left out would walk its ends' lists from their start.
  std::vector<node> goneNodes;
  for (node n : g.nodes())
    if (!keep[n.id]) goneNodes.push_back(n);
  g.delNodes(goneNodes);

  const bool heaviest = g.numberOfEdges() > limit.links;
  if (heaviest) {
    const std::vector<double> weight = edgeWeights(g);
    std::vector<edge> order = g.edges();
    std::sort(order.begin(), order.end(), [&](edge a, edge b) {
      return weight[a.id] != weight[b.id] ? weight[a.id] > weight[b.id] : a.id < b.id;
    });
    // `order` is a copy of the edge list, so deleting from the graph does not disturb it.
    g.delEdges(
        std::vector<edge>(order.begin() + static_cast<std::ptrdiff_t>(limit.links), order.end()));
  }

  std::string what =
      top ? "Only the " + counted(limit.authors, "author", "authors") +
                " with most papers of the largest component"
          : "Only the largest component (" + counted(g.numberOfNodes(), "author", "authors") + ")";
  if (heaviest)
    what += std::string(", with ") + (top ? "their " : "its ") +
            counted(limit.links, "heaviest link", "heaviest links") + ",";
  what += top && limit.authors > 1 ? " are shown" : " is shown";
  return what + "; " + counted(authors - g.numberOfNodes(), "author", "authors") + " and " +
         counted(linkCount - g.numberOfEdges(), "link", "links") + " are left out.";
}

}  // namespace bibnet
