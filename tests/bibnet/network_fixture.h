// Small bibliography graphs, made the way the BibTeX import makes them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "norvane/graph/graph.h"

namespace nrv {
namespace testing {

struct Paper {
  std::string key;
  int year;
  std::vector<std::string> authors;
};

/// An "Authors & Publications" graph: authors (with "name" and "viewLabel") in order of first
/// appearance, then the publications, each with "key" and "year" and an edge from each author.
inline void authorsAndPublications(Graph& g, const std::vector<Paper>& papers) {
  auto* key = g.getProperty<StringProperty>("key");
  auto* year = g.getProperty<IntegerProperty>("year");
  auto* name = g.getProperty<StringProperty>("name");
  auto* label = g.getProperty<StringProperty>("viewLabel");
  std::map<std::string, node> authors;
  for (const Paper& p : papers)
    for (const std::string& a : p.authors)
      if (authors.count(a) == 0) {
        node n = g.addNode();
        authors[a] = n;
        name->setNodeValue(n, a);
        label->setNodeValue(n, a);
      }
  for (const Paper& p : papers) {
    node pub = g.addNode();
    key->setNodeValue(pub, p.key);
    year->setNodeValue(pub, p.year);
    label->setNodeValue(pub, p.key);
    for (const std::string& a : p.authors) year->setEdgeValue(g.addEdge(authors[a], pub), p.year);
  }
}

/// An "Authors" graph: one edge per pair of authors of each paper, with its "key" and "year".
inline void authorsOnly(Graph& g, const std::vector<Paper>& papers) {
  auto* key = g.getProperty<StringProperty>("key");
  auto* year = g.getProperty<IntegerProperty>("year");
  auto* name = g.getProperty<StringProperty>("name");
  auto* label = g.getProperty<StringProperty>("viewLabel");
  std::map<std::string, node> authors;
  for (const Paper& p : papers) {
    std::vector<node> these;
    for (const std::string& a : p.authors) {
      if (authors.count(a) == 0) {
        node n = g.addNode();
        authors[a] = n;
        name->setNodeValue(n, a);
        label->setNodeValue(n, a);
      }
      these.push_back(authors[a]);
    }
    for (size_t i = 0; i < these.size(); ++i)
      for (size_t j = i + 1; j < these.size(); ++j) {
        edge e = g.addEdge(these[i], these[j]);
        key->setEdgeValue(e, p.key);
        year->setEdgeValue(e, p.year);
      }
  }
}

/// The node of the network whose "name" is `name`; invalid when none.
inline node byName(const Graph& g, const std::string& name) {
  const auto* names = dynamic_cast<const StringProperty*>(g.getProperty("name"));
  for (node n : g.nodes())
    if (names->getNodeValue(n) == name) return n;
  return node();
}

/// The edge between two nodes; invalid when none.
inline edge between(const Graph& g, node a, node b) {
  for (edge e : g.edges())
    if ((g.source(e) == a && g.target(e) == b) || (g.source(e) == b && g.target(e) == a)) return e;
  return edge();
}

}  // namespace testing
}  // namespace nrv
