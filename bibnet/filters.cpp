// The network filters.
#include "bibnet/filters.h"

#include <algorithm>
#include <vector>

#include "norvane/analysis/components.h"
#include "norvane/graph/graph.h"

namespace bibnet {

using namespace nrv;

namespace {

// Deletes every node for which `drop` is true.
template <class Drop>
void dropNodes(Graph& g, Drop drop) {
  std::vector<node> gone;
  // Nodes are gathered before the first deletion, so the walk over g.nodes() is not disturbed and
  // `drop` judges each node on the graph as it stood.
  for (node n : g.nodes())
    if (drop(n)) gone.push_back(n);
  for (node n : gone) g.delNode(n);
}

// Without an integer "papers" property everyone counts 0, so a positive minPapers empties the
// network.
int papersOf(const IntegerProperty* papers, node n) { return papers ? papers->getNodeValue(n) : 0; }

void dropLightEdges(Graph& g, double minWeight) {
  const auto* real = dynamic_cast<const DoubleProperty*>(g.getProperty("weight"));
  const auto* whole = dynamic_cast<const IntegerProperty*>(g.getProperty("weight"));
  std::vector<edge> gone;
  for (edge e : g.edges()) {
    // With neither a real nor an integer "weight", each edge weighs 1: a minimum of 2 deletes them
    // all, a minimum of 1 none.
    double w = real ? real->getEdgeValue(e) : whole ? whole->getEdgeValue(e) : 1.0;
    if (w < minWeight) gone.push_back(e);
  }
  for (edge e : gone) g.delEdge(e);
}

void keepLargestComponent(Graph& g) {
  if (g.numberOfNodes() == 0) return;
  const analysis::Components c = analysis::connectedComponents(g);
  dropNodes(g, [&](node n) { return c.root[n.id] != c.largest; });
}

void keepTop(Graph& g, unsigned top) {
  if (g.numberOfNodes() <= top) return;
  const auto* papers = dynamic_cast<const IntegerProperty*>(g.getProperty("papers"));
  std::vector<node> order = g.nodes();
  // Stable, so equal counts keep their order in g.nodes().
  std::stable_sort(order.begin(), order.end(),
                   [&](node a, node b) { return papersOf(papers, a) > papersOf(papers, b); });
  // Indexed by node id, not position: earlier filters may have left gaps in the ids.
  std::vector<char> keep(g.nodeIdBound(), 0);
  for (unsigned k = 0; k < top; ++k) keep[order[k].id] = 1;
  dropNodes(g, [&](node n) { return !keep[n.id]; });
}

}  // namespace

void applyFilters(Graph& g, const NetworkFilters& f) {
  if (f.minPapers > 0) {
    const auto* papers = dynamic_cast<const IntegerProperty*>(g.getProperty("papers"));
    dropNodes(g, [&](node n) { return papersOf(papers, n) < f.minPapers; });
  }
  if (f.minWeight > 0) dropLightEdges(g, f.minWeight);
  // Runs after the light edges go: with minWeight 2, an author whose one edge weighs 1 is dropped
  // here. Authors isolated later by keepTop() stay.
  if (f.dropIsolated) dropNodes(g, [&](node n) { return g.deg(n) == 0; });
  if (f.largestComponent) keepLargestComponent(g);
  if (f.top > 0) keepTop(g, f.top);
}

}  // namespace bibnet
