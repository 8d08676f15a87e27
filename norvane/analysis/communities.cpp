// Community detection (Leiden of our own, Louvain through the igraph adapter), renumbered by size.
#include "norvane/analysis/communities.h"

#include <algorithm>
#include <vector>

#include "machine/cores.h"
#include "norvane/analysis/igraphadapter.h"
#include "norvane/analysis/leiden.h"
#include "norvane/graph/color.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"

namespace nrv {
namespace analysis {

namespace {

// Sets the community numbers from raw labels dense from 0: ranked by size, then by their first
// node. Returns how many communities there are.
template <class Label>
unsigned numberBySize(Graph& g, const std::vector<Label>& raw) {
  auto* community = g.getProperty<IntegerProperty>(kCommunityProperty);
  // Labels index the arrays below, so none may be negative; an empty `raw` gives zero labels, as
  // max_element would have nothing to point at.
  const size_t labels =
      raw.empty() ? 0 : static_cast<size_t>(*std::max_element(raw.begin(), raw.end())) + 1;
  std::vector<unsigned> size(labels, 0), first(labels, 0);
  // Walking backwards leaves in `first` the lowest position of each label, since later writes
  // overwrite earlier ones.
  for (size_t k = raw.size(); k-- > 0;) {
    ++size[static_cast<size_t>(raw[k])];
    first[static_cast<size_t>(raw[k])] = static_cast<unsigned>(k);
  }
  std::vector<unsigned> order;
  // A label no node carries gets no rank, so the numbers handed out have no gaps.
  for (size_t c = 0; c < size.size(); ++c)
    if (size[c] > 0) order.push_back(static_cast<unsigned>(c));
  // Two communities never share a first node, so ties in size are always decided and the order
  // does not hang on std::sort being unstable.
  std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
    return size[a] != size[b] ? size[a] > size[b] : first[a] < first[b];
  });
  // Numbers start at 1. For raw {0, 1, 1, 2} the sizes are 1, 2, 1 and the first nodes 0, 1, 3;
  // the order is 1, 0, 2 and the nodes get 2, 1, 1, 3.
  std::vector<int> number(size.size(), 0);
  for (size_t r = 0; r < order.size(); ++r) number[order[r]] = static_cast<int>(r + 1);
  const std::vector<node>& nodes = g.nodes();
  // `raw` runs parallel to g.nodes() and must hold a label for each node.
  for (size_t k = 0; k < nodes.size(); ++k)
    community->setNodeValue(nodes[k], number[static_cast<size_t>(raw[k])]);
  return static_cast<unsigned>(order.size());
}

}  // namespace

CommunityResult detectCommunities(Graph& g, const CommunityOptions& options) {
  if (options.method == CommunityMethod::Leiden) {
    checkResolution(options.resolution);  // before the copy of the graph
    const LeidenResult found =
        leiden(linkGraphOf(g), options.resolution, options.seed, options.starts,
               options.threads != 0 ? options.threads : machine::usableCores());
    // Requested ahead of the empty-graph return, which skips numberBySize() and its own request.
    g.getProperty<IntegerProperty>(kCommunityProperty);
    if (g.numberOfNodes() == 0) return {};
    return {numberBySize(g, found.membership), found.modularity};
  }
  // `starts` and `threads` have no effect on this method.
  const Partition found = louvain(g, options.resolution, options.seed);
  g.getProperty<IntegerProperty>(kCommunityProperty);
  if (g.numberOfNodes() == 0) return {};
  return {numberBySize(g, found.membership), found.modularity};
}

Color communityColor(int community) {
  // Qualitative colours that stay apart for readers with a colour-vision deficiency.
  static const Color palette[] = {
      {68, 119, 170, 255},  {238, 102, 119, 255}, {34, 136, 51, 255},  {204, 187, 68, 255},
      {102, 204, 238, 255}, {170, 51, 119, 255},  {51, 34, 136, 255},  {17, 119, 51, 255},
      {153, 153, 51, 255},  {136, 34, 85, 255},   {68, 170, 153, 255}, {221, 204, 119, 255},
  };
  constexpr int count = static_cast<int>(sizeof palette / sizeof palette[0]);
  // Numbers rank by size, so the twelve largest communities get colours of their own; 0 and 13
  // upwards share the grey.
  if (community < 1 || community > count) return Color(187, 187, 187, 255);
  return palette[community - 1];
}

void colorByCommunity(Graph& g) {
  auto* color = g.getProperty<ColorProperty>("viewColor");
  const auto* community = findProperty<IntegerProperty>(g, kCommunityProperty);
  if (color == nullptr) return;
  // Without community numbers every node counts as 0 and turns grey.
  for (node n : g.nodes())
    color->setNodeValue(n, communityColor(community ? community->getNodeValue(n) : 0));
}

}  // namespace analysis
}  // namespace nrv
