// Publications are gathered as lists of author indices, then each author's co-authors are summed
// in one scratch array, so that time and memory grow with the author-publication links and the
// pairs, and never with a hash of pairs.
#include "bibnet/coauthorship.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bibnet/pseudoauthors.h"
#include "bibnet/vocabulary.h"
#include "norvane/graph/graph.h"

namespace bibnet {

using namespace nrv;

namespace {

constexpr unsigned kNone = UINT_MAX;

// Publications as sorted lists of distinct author indices, in one array.
struct Publications {
  std::vector<int> year;
  std::vector<size_t> start{0};
  std::vector<unsigned> authors;

  unsigned size() const { return static_cast<unsigned>(year.size()); }
  const unsigned* begin(unsigned p) const { return authors.data() + start[p]; }
  const unsigned* end(unsigned p) const { return authors.data() + start[p + 1]; }
  unsigned count(unsigned p) const { return static_cast<unsigned>(start[p + 1] - start[p]); }
};

// Groups (publication, author) links into publications, dropping repeated authors.
Publications gather(std::vector<int> years,
                    const std::vector<std::pair<unsigned, unsigned>>& links) {
  Publications pubs;
  pubs.year = std::move(years);
  const unsigned n = pubs.size();
  pubs.start.assign(n + 1, 0);
  for (const auto& l : links) ++pubs.start[l.first + 1];
  for (unsigned p = 0; p < n; ++p) pubs.start[p + 1] += pubs.start[p];
  pubs.authors.resize(links.size());
  std::vector<size_t> fill(pubs.start.begin(), pubs.start.end() - 1);
  for (const auto& l : links) pubs.authors[fill[l.first]++] = l.second;
  // Sort and compact each list in place.
  size_t out = 0;
  for (unsigned p = 0; p < n; ++p) {
    auto first = pubs.authors.begin() + static_cast<std::ptrdiff_t>(pubs.start[p]);
    auto last = pubs.authors.begin() + static_cast<std::ptrdiff_t>(pubs.start[p + 1]);
    std::sort(first, last);
    last = std::unique(first, last);
    pubs.start[p] = out;
    for (auto it = first; it != last; ++it) pubs.authors[out++] = *it;
  }
  pubs.start[n] = out;
  pubs.authors.resize(out);
  pubs.authors.shrink_to_fit();
  return pubs;
}

template <class P>
const P* propertyOf(const Graph& g, const char* name) {
  return dynamic_cast<const P*>(g.getProperty(name));
}

template <class P>
void copyNodeValues(const Graph& source, Graph& network, const char* name,
                    const std::vector<node>& from, const std::vector<unsigned>& to) {
  // The import makes the laboratory properties whether or not any author has a value.
  const P* in = propertyOf<P>(source, name);
  if (in == nullptr || in->numberOfNonDefaultValuatedNodes() == 0) return;
  P* out = network.getProperty<P>(name);
  if (out == nullptr) return;
  for (size_t a = 0; a < from.size(); ++a)
    if (to[a] != kNone && !in->nodeValueIsDefault(from[a]))
      out->setNodeValue(node(to[a]), in->getNodeValue(from[a]));
}

struct Pair {
  double weight;
  int first, last;
};

bool isCoauthorship(const Graph& g) {
  return !g.isDirected() && propertyOf<IntegerProperty>(g, "papers") != nullptr &&
         propertyOf<DoubleProperty>(g, "weight") != nullptr;
}

// A saved network again: its authors and links as they are, without the gaps in their ids.
void copyNetwork(const Graph& source, Graph& network) {
  std::vector<unsigned> nodeOf(source.nodeIdBound(), kNone);
  std::vector<node> made;
  network.addNodes(source.numberOfNodes(), made);
  unsigned next = 0;
  for (node n : source.nodes()) nodeOf[n.id] = next++;
  const std::vector<node>& from = source.nodes();
  for (const char* name : {"papers", "first year", "last year", "co-authors"}) {
    if (propertyOf<IntegerProperty>(source, name) == nullptr) continue;
    network.getProperty<IntegerProperty>(name);
    copyNodeValues<IntegerProperty>(source, network, name, from, nodeOf);
  }
  network.getProperty<IntegerProperty>("community");
  copyNodeValues<StringProperty>(source, network, "name", from, nodeOf);
  copyNodeValues<StringProperty>(source, network, "viewLabel", from, nodeOf);
  copyNodeValues<StringVectorProperty>(source, network, kSpellings, from, nodeOf);
  copyNodeValues<StringProperty>(source, network, kIdentityKey, from, nodeOf);
  copyNodeValues<BooleanProperty>(source, network, "from Kevra", from, nodeOf);
  copyNodeValues<StringProperty>(source, network, "Kevra team", from, nodeOf);
  const auto* weight = propertyOf<DoubleProperty>(source, "weight");
  const auto* first = propertyOf<IntegerProperty>(source, "first year");
  const auto* last = propertyOf<IntegerProperty>(source, "last year");
  auto* weightOut = network.getProperty<DoubleProperty>("weight");
  auto* firstOut = network.getProperty<IntegerProperty>("first year");
  auto* lastOut = network.getProperty<IntegerProperty>("last year");
  for (edge e : source.edges()) {
    edge c = network.addEdge(node(nodeOf[source.source(e).id]), node(nodeOf[source.target(e).id]));
    weightOut->setEdgeValue(c, weight->getEdgeValue(e));
    if (first) firstOut->setEdgeValue(c, first->getEdgeValue(e));
    if (last) lastOut->setEdgeValue(c, last->getEdgeValue(e));
  }
}

}  // namespace

CoauthorshipResult buildCoauthorship(const Graph& source, Graph& network,
                                     const CoauthorshipOptions& options) {
  network.setDirected(false);
  if (isCoauthorship(source)) {
    if (options.fractional || options.maxAuthors != 0 || options.fromYear != INT_MIN ||
        options.toYear != INT_MAX)
      throw std::invalid_argument(
          "a co-authorship network has no publications left to count again: --fractional, "
          "--years and --max-authors need the bibliography graph");
    copyNetwork(source, network);
    return {};
  }
  const auto* key = propertyOf<StringProperty>(source, "key");
  const auto* year = propertyOf<IntegerProperty>(source, "year");
  const bool publicationNodes = key != nullptr && key->numberOfNonDefaultValuatedNodes() > 0;

  // Authors get dense indices in the order of their ids.
  std::vector<unsigned> authorOf(source.nodeIdBound(), kNone), pubOf;
  std::vector<node> authors;
  std::vector<int> years;
  std::vector<std::pair<unsigned, unsigned>> links;
  // Pseudo-authors get no index; their links are only counted.
  const auto* names = propertyOf<StringProperty>(source, kName);
  std::vector<char> pseudo;
  std::vector<std::pair<unsigned, unsigned>> pseudoLinks;
  if (!options.keepPseudoAuthors && names != nullptr) {
    pseudo.assign(source.nodeIdBound(), 0);
    for (node n : source.nodes()) pseudo[n.id] = isPseudoAuthor(names->getNodeValue(n));
  }
  auto isPseudo = [&](unsigned id) { return !pseudo.empty() && pseudo[id]; };
  if (publicationNodes) {
    pubOf.assign(source.nodeIdBound(), kNone);
    for (node n : source.nodes()) {
      if (key->getNodeValue(n).empty()) {
        if (isPseudo(n.id)) continue;
        authorOf[n.id] = static_cast<unsigned>(authors.size());
        authors.push_back(n);
      } else {
        pubOf[n.id] = static_cast<unsigned>(years.size());
        years.push_back(year ? year->getNodeValue(n) : 0);
      }
    }
    links.reserve(source.numberOfEdges());
    for (edge e : source.edges()) {
      unsigned s = source.source(e).id, t = source.target(e).id;
      if (pubOf[s] != kNone && authorOf[t] != kNone) links.emplace_back(pubOf[s], authorOf[t]);
      if (pubOf[t] != kNone && authorOf[s] != kNone) links.emplace_back(pubOf[t], authorOf[s]);
      if (pubOf[s] != kNone && isPseudo(t)) pseudoLinks.emplace_back(pubOf[s], t);
      if (pubOf[t] != kNone && isPseudo(s)) pseudoLinks.emplace_back(pubOf[t], s);
    }
  } else {
    for (node n : source.nodes()) {
      if (isPseudo(n.id)) continue;
      authorOf[n.id] = static_cast<unsigned>(authors.size());
      authors.push_back(n);
    }
    std::unordered_map<std::string, unsigned> byKey;
    links.reserve(2 * static_cast<size_t>(source.numberOfEdges()));
    for (edge e : source.edges()) {
      unsigned s = source.source(e).id, t = source.target(e).id;
      if (s == t) continue;
      unsigned p = static_cast<unsigned>(years.size());
      const std::string* k = key ? &key->getEdgeValue(e) : nullptr;
      if (k != nullptr && !k->empty()) p = byKey.emplace(*k, p).first->second;
      if (p == years.size()) years.push_back(year ? year->getEdgeValue(e) : 0);
      for (unsigned a : {s, t}) {
        if (isPseudo(a))
          pseudoLinks.emplace_back(p, a);
        else
          links.emplace_back(p, authorOf[a]);
      }
    }
  }
  std::sort(pseudoLinks.begin(), pseudoLinks.end());
  CoauthorshipResult result;
  result.pseudoAuthorships = static_cast<size_t>(
      std::unique(pseudoLinks.begin(), pseudoLinks.end()) - pseudoLinks.begin());
  const Publications pubs = gather(std::move(years), links);
  std::vector<std::pair<unsigned, unsigned>>().swap(links);

  const bool yearBound = options.fromYear != INT_MIN || options.toYear != INT_MAX;
  auto counted = [&](unsigned p) {
    int y = pubs.year[p];
    return !yearBound || (y > 0 && y >= options.fromYear && y <= options.toYear);
  };
  auto joint = [&](unsigned p) {
    unsigned n = pubs.count(p);
    return n >= 2 && (options.maxAuthors == 0 || n <= options.maxAuthors);
  };

  // Papers and years of each author, and each author's joint publications.
  const size_t numAuthors = authors.size();
  std::vector<int> papers(numAuthors, 0), firstYear(numAuthors, 0), lastYear(numAuthors, 0);
  std::vector<size_t> jointStart(numAuthors + 1, 0);
  for (unsigned p = 0; p < pubs.size(); ++p) {
    if (!counted(p)) continue;
    const int y = pubs.year[p];
    const bool isJoint = joint(p);
    for (const unsigned* a = pubs.begin(p); a != pubs.end(p); ++a) {
      ++papers[*a];
      if (isJoint) ++jointStart[*a + 1];
      if (y > 0) {
        if (firstYear[*a] == 0 || y < firstYear[*a]) firstYear[*a] = y;
        if (y > lastYear[*a]) lastYear[*a] = y;
      }
    }
  }
  for (size_t a = 0; a < numAuthors; ++a) jointStart[a + 1] += jointStart[a];
  std::vector<unsigned> jointPubs(jointStart[numAuthors]);
  {
    std::vector<size_t> fill(jointStart.begin(), jointStart.end() - 1);
    for (unsigned p = 0; p < pubs.size(); ++p)
      if (counted(p) && joint(p))
        for (const unsigned* a = pubs.begin(p); a != pubs.end(p); ++a) jointPubs[fill[*a]++] = p;
  }

  // Nodes: the authors with a paper counted.
  std::vector<unsigned> nodeOf(numAuthors, kNone);
  unsigned kept = 0;
  for (size_t a = 0; a < numAuthors; ++a)
    if (papers[a] > 0) nodeOf[a] = kept++;
  std::vector<node> made;
  network.addNodes(kept, made);
  auto* papersOut = network.getProperty<IntegerProperty>("papers");
  auto* firstOut = network.getProperty<IntegerProperty>("first year");
  auto* lastOut = network.getProperty<IntegerProperty>("last year");
  auto* coauthorsOut = network.getProperty<IntegerProperty>("co-authors");
  network.getProperty<IntegerProperty>("community");
  for (size_t a = 0; a < numAuthors; ++a) {
    if (nodeOf[a] == kNone) continue;
    node n(nodeOf[a]);
    papersOut->setNodeValue(n, papers[a]);
    firstOut->setNodeValue(n, firstYear[a]);
    lastOut->setNodeValue(n, lastYear[a]);
  }
  copyNodeValues<StringProperty>(source, network, "name", authors, nodeOf);
  copyNodeValues<StringProperty>(source, network, "viewLabel", authors, nodeOf);
  copyNodeValues<StringVectorProperty>(source, network, kSpellings, authors, nodeOf);
  copyNodeValues<StringProperty>(source, network, kIdentityKey, authors, nodeOf);
  copyNodeValues<BooleanProperty>(source, network, "from Kevra", authors, nodeOf);
  copyNodeValues<StringProperty>(source, network, "Kevra team", authors, nodeOf);

  // Edges: each author's co-authors of higher index, summed in a scratch array.
  auto* weightOut = network.getProperty<DoubleProperty>("weight");
  auto *edgeFirst = firstOut, *edgeLast = lastOut;
  std::vector<Pair> sum(numAuthors);
  std::vector<unsigned> seenBy(numAuthors, kNone), touched;
  std::vector<int> coauthors(numAuthors, 0);
  for (unsigned a = 0; a < numAuthors; ++a) {
    touched.clear();
    for (size_t j = jointStart[a]; j < jointStart[a + 1]; ++j) {
      const unsigned p = jointPubs[j];
      const double share = options.fractional ? 1.0 / (pubs.count(p) - 1) : 1.0;
      const int y = pubs.year[p];
      const unsigned* b = std::upper_bound(pubs.begin(p), pubs.end(p), a);
      for (; b != pubs.end(p); ++b) {
        Pair& s = sum[*b];
        if (seenBy[*b] != a) {
          seenBy[*b] = a;
          s = {0, 0, 0};
          touched.push_back(*b);
        }
        s.weight += share;
        if (y > 0) {
          if (s.first == 0 || y < s.first) s.first = y;
          if (y > s.last) s.last = y;
        }
      }
    }
    std::sort(touched.begin(), touched.end());
    for (unsigned b : touched) {
      const Pair& s = sum[b];
      edge e = network.addEdge(node(nodeOf[a]), node(nodeOf[b]));
      weightOut->setEdgeValue(e, s.weight);
      edgeFirst->setEdgeValue(e, s.first);
      edgeLast->setEdgeValue(e, s.last);
      ++coauthors[a];
      ++coauthors[b];
    }
  }
  for (size_t a = 0; a < numAuthors; ++a)
    if (nodeOf[a] != kNone) coauthorsOut->setNodeValue(node(nodeOf[a]), coauthors[a]);
  return result;
}

}  // namespace bibnet
