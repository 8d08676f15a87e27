// A generated "Authors & Publications" graph of a given number of authors, for benchmarks and
// limit tests: papers of 1 to 8 authors, each slot a new author or, with preferential
// attachment on (1 + papers), an existing one, as in the layout benchmark's generator.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "norvane/graph/graph.h"

namespace nrv {
namespace bench {

struct GeneratedPapers {
  unsigned authors = 0;
  std::vector<std::vector<unsigned>> papers;
};

inline GeneratedPapers generatePapers(unsigned numAuthors, unsigned long seed = 1) {
  static const double kWeights[] = {0.12, 0.22, 0.24, 0.18, 0.11, 0.07, 0.04, 0.02};
  const double kNew = 0.35;
  std::mt19937_64 random(seed);
  std::discrete_distribution<int> size(std::begin(kWeights), std::end(kWeights));
  std::uniform_real_distribution<double> unit(0, 1);
  GeneratedPapers out;
  std::vector<unsigned> urn;  // each author once, and once more per paper
  while (out.authors < numAuthors) {
    const int k = size(random) + 1;
    std::vector<unsigned> paper;
    for (int s = 0; s < k; ++s) {
      unsigned a;
      if (out.authors < numAuthors && (urn.empty() || unit(random) < kNew)) {
        a = out.authors++;
        urn.push_back(a);
      } else {
        a = urn[std::uniform_int_distribution<size_t>(0, urn.size() - 1)(random)];
      }
      bool repeated = false;
      for (unsigned b : paper) repeated |= b == a;
      if (!repeated) paper.push_back(a);
    }
    for (unsigned a : paper) urn.push_back(a);
    out.papers.push_back(std::move(paper));
  }
  return out;
}

/// The papers as the BibTeX import lays them out: author nodes with "name" and "viewLabel",
/// publication nodes with "key" and "year" (spread over 1970 to 2023 in order), one edge from
/// each author to each of their publications.
inline void buildAuthorsAndPublications(const GeneratedPapers& gen, Graph& g) {
  std::vector<node> authors, pubs;
  g.addNodes(gen.authors, authors);
  g.addNodes(static_cast<unsigned>(gen.papers.size()), pubs);
  auto* name = g.getProperty<StringProperty>("name");
  auto* label = g.getProperty<StringProperty>("viewLabel");
  auto* key = g.getProperty<StringProperty>("key");
  auto* year = g.getProperty<IntegerProperty>("year");
  for (unsigned a = 0; a < gen.authors; ++a) {
    const std::string text = "Author " + std::to_string(a);
    name->setNodeValue(authors[a], text);
    label->setNodeValue(authors[a], text);
  }
  for (size_t p = 0; p < gen.papers.size(); ++p) {
    const int y = 1970 + static_cast<int>(54 * p / gen.papers.size());
    key->setNodeValue(pubs[p], "paper" + std::to_string(p));
    year->setNodeValue(pubs[p], y);
    for (unsigned a : gen.papers[p]) year->setEdgeValue(g.addEdge(authors[a], pubs[p]), y);
  }
}

}  // namespace bench
}  // namespace nrv
