// Publications are gathered as lists of author indices, then each author's co-authors are summed
// in one scratch array, so that time and memory grow with the author-publication links and the
// pairs, and never with a hash of pairs.
#include "bibnet/coauthorship.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bibnet/pseudoauthors.h"
#include "bibnet/vocabulary.h"
#include "machine/cores.h"
#include "norvane/analysis/communities.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/layout/fm3/parallel.h"

namespace bibnet {

using namespace nrv;

namespace {

// Builds a weighted co-author network from a graph of publications and authors, or copies one that
// already is such a network. Either reader turns its source into the same Bibliography; from it
// come the counts per author, then the nodes, then the edges, then the paper lists. Three
// numberings meet here: node ids of the source, dense author indices, and node ids of the network,
// with kNone marking "has none" in the tables between them. Nodes of the network are addressed as
// 0, 1, 2 and so on, so it is expected to start empty.
constexpr unsigned kNone = UINT_MAX;

// Publications as sorted lists of distinct author indices, in one array.
struct Publications {
  // Year 0 stands for an unknown year; the code below tests y > 0 before using one.
  std::vector<int> year;
  // Holds one entry more than there are publications: list p runs from start[p] up to, not
  // including, start[p + 1].
  std::vector<size_t> start{0};
  std::vector<unsigned> authors;

  unsigned size() const { return static_cast<unsigned>(year.size()); }
  const unsigned* begin(unsigned p) const { return authors.data() + start[p]; }
  const unsigned* end(unsigned p) const { return authors.data() + start[p + 1]; }
  unsigned count(unsigned p) const { return static_cast<unsigned>(start[p + 1] - start[p]); }
};

// Groups (publication, author) links into publications, dropping repeated authors.
Publications gather(std::vector<int> years, const std::vector<std::pair<unsigned, unsigned>>& links,
                    const fm3::Workers& workers) {
  Publications pubs;
  pubs.year = std::move(years);
  const unsigned n = pubs.size();
  pubs.start.assign(n + 1, 0);
  for (const auto& l : links) ++pubs.start[l.first + 1];
  for (unsigned p = 0; p < n; ++p) pubs.start[p + 1] += pubs.start[p];
  pubs.authors.resize(links.size());
  std::vector<size_t> fill(pubs.start.begin(), pubs.start.end() - 1);
  for (const auto& l : links) pubs.authors[fill[l.first]++] = l.second;
  // Each list sorted and its repeats dropped where it is, then all moved together.
  std::vector<unsigned> distinct(n);
  workers.forEach(n, 4096, [&](size_t p) {
    auto first = pubs.authors.begin() + static_cast<std::ptrdiff_t>(pubs.start[p]);
    auto last = pubs.authors.begin() + static_cast<std::ptrdiff_t>(pubs.start[p + 1]);
    std::sort(first, last);
    distinct[p] = static_cast<unsigned>(std::unique(first, last) - first);
  });
  size_t out = 0;
  for (unsigned p = 0; p < n; ++p) {
    const size_t from = pubs.start[p];
    pubs.start[p] = out;
    for (size_t k = 0; k < distinct[p]; ++k) pubs.authors[out++] = pubs.authors[from + k];
  }
  pubs.start[n] = out;
  pubs.authors.resize(out);
  pubs.authors.shrink_to_fit();
  return pubs;
}

// Filling a property is a job of its own: values of different properties are stored apart, so
// the jobs may run side by side once the properties exist.
using Jobs = std::vector<std::function<void()>>;

void runJobs(const fm3::Workers* workers, const Jobs& jobs) {
  fm3::parallelFor(workers, jobs.size(), 1, [&](size_t k) { jobs[k](); });
}

template <class P>
void copyNodeValues(const Graph& source, Graph& network, const char* name,
                    const std::vector<node>& from, const std::vector<unsigned>& to, Jobs& jobs) {
  // The import makes the laboratory properties whether or not any author has a value.
  const P* in = findProperty<P>(source, name);
  if (in == nullptr || in->numberOfNonDefaultValuatedNodes() == 0) return;
  P* out = network.getProperty<P>(name);
  if (out == nullptr) return;
  jobs.emplace_back([in, out, &from, &to] {
    for (size_t a = 0; a < from.size(); ++a)
      if (to[a] != kNone && !in->nodeValueIsDefault(from[a]))
        out->setNodeValue(node(to[a]), in->getNodeValue(from[a]));
  });
}

// Goes by structure alone: an undirected graph with both a paper count and a weight property is
// taken as a finished network, whatever the values are.
bool isCoauthorship(const Graph& g) {
  return !g.isDirected() && findProperty<IntegerProperty>(g, kPapers) != nullptr &&
         findProperty<DoubleProperty>(g, kWeightProperty) != nullptr;
}

// The author properties a network keeps from its source.
void copyAuthorValues(const Graph& source, Graph& network, const std::vector<node>& from,
                      const std::vector<unsigned>& to, Jobs& jobs) {
  copyNodeValues<StringProperty>(source, network, kName, from, to, jobs);
  copyNodeValues<StringProperty>(source, network, "viewLabel", from, to, jobs);
  copyNodeValues<StringVectorProperty>(source, network, kSpellings, from, to, jobs);
  copyNodeValues<StringProperty>(source, network, kIdentityKey, from, to, jobs);
  copyNodeValues<BooleanProperty>(source, network, kFromLab, from, to, jobs);
  copyNodeValues<StringProperty>(source, network, kLabTeam, from, to, jobs);
}

// A saved network again: its authors, links and communities as they are, without the gaps in
// their ids.
void copyNetwork(const Graph& source, Graph& network) {
  const std::vector<node>& from = source.nodes();
  std::vector<unsigned> nodeOf(source.nodeIdBound(), kNone), dense(from.size());
  std::vector<node> made;
  network.addNodes(source.numberOfNodes(), made);
  for (unsigned k = 0; k < from.size(); ++k) nodeOf[from[k].id] = dense[k] = k;
  Jobs jobs;
  for (const char* name :
       {kPapers, kFirstYear, kLastYear, kCoauthors, analysis::kCommunityProperty}) {
    if (findProperty<IntegerProperty>(source, name) == nullptr) continue;
    network.getProperty<IntegerProperty>(name);
    copyNodeValues<IntegerProperty>(source, network, name, from, dense, jobs);
  }
  network.getProperty<IntegerProperty>(analysis::kCommunityProperty);
  if (findProperty<DoubleProperty>(source, kMeanYear) != nullptr) {
    network.getProperty<DoubleProperty>(kMeanYear);
    copyNodeValues<DoubleProperty>(source, network, kMeanYear, from, dense, jobs);
  }
  copyAuthorValues(source, network, from, dense, jobs);
  copyNodeValues<StringProperty>(source, network, kCommunityLabel, from, dense, jobs);
  runJobs(nullptr, jobs);
  const auto* weight = findProperty<DoubleProperty>(source, kWeightProperty);
  const auto* first = findProperty<IntegerProperty>(source, kFirstYear);
  const auto* last = findProperty<IntegerProperty>(source, kLastYear);
  auto* weightOut = network.getProperty<DoubleProperty>(kWeightProperty);
  auto* firstOut = network.getProperty<IntegerProperty>(kFirstYear);
  auto* lastOut = network.getProperty<IntegerProperty>(kLastYear);
  for (edge e : source.edges()) {
    edge c = network.addEdge(node(nodeOf[source.source(e).id]), node(nodeOf[source.target(e).id]));
    weightOut->setEdgeValue(c, weight->getEdgeValue(e));
    if (first) firstOut->setEdgeValue(c, first->getEdgeValue(e));
    if (last) lastOut->setEdgeValue(c, last->getEdgeValue(e));
  }
}

// The source's authors, in the order of their ids, and its publications as lists of their
// indices.
struct Bibliography {
  // An author's position here is the index used in pubs and in the counts.
  std::vector<node> authors;
  Publications pubs;
  std::vector<node> publicationNodes;  // by publication index, for publication nodes only
  size_t pseudoAuthorships = 0;        // distinct (publication, pseudo-author) links left out
};

// Pseudo-authors by node id, empty when they are kept; they get no index, their links are only
// counted.
std::vector<char> pseudoAuthorsOf(const Graph& source, const CoauthorshipOptions& options,
                                  const fm3::Workers& workers) {
  std::vector<char> pseudo;
  const auto* names = findProperty<StringProperty>(source, kName);
  if (options.keepPseudoAuthors || names == nullptr) return pseudo;
  pseudo.assign(source.nodeIdBound(), 0);
  const std::vector<node>& nodes = source.nodes();
  workers.forEach(nodes.size(), 4096, [&](size_t k) {
    pseudo[nodes[k].id] = isPseudoAuthor(names->getNodeValue(nodes[k]));
  });
  return pseudo;
}

// Returns only the number of distinct links. The vector is left sorted with a meaningless tail, so
// callers must not go on using it as a list.
size_t distinctLinks(std::vector<std::pair<unsigned, unsigned>>& links) {
  std::sort(links.begin(), links.end());
  return static_cast<size_t>(std::unique(links.begin(), links.end()) - links.begin());
}

// An "Authors & Publications" graph: publications are the nodes with a key.
Bibliography readPublicationNodes(const Graph& source, const StringProperty& key,
                                  const IntegerProperty* year, const std::vector<char>& pseudo,
                                  const fm3::Workers& workers) {
  Bibliography b;
  auto isPseudo = [&](unsigned id) { return !pseudo.empty() && pseudo[id]; };
  std::vector<unsigned> authorOf(source.nodeIdBound(), kNone), pubOf(source.nodeIdBound(), kNone);
  std::vector<int> years;
  const std::vector<node>& nodes = source.nodes();
  std::vector<char> isPublication(nodes.size());
  workers.forEach(nodes.size(), 4096,
                  [&](size_t k) { isPublication[k] = !key.getNodeValue(nodes[k]).empty(); });
  for (size_t k = 0; k < nodes.size(); ++k) {
    const node n = nodes[k];
    if (!isPublication[k]) {
      if (isPseudo(n.id)) continue;
      authorOf[n.id] = static_cast<unsigned>(b.authors.size());
      b.authors.push_back(n);
    } else {
      pubOf[n.id] = static_cast<unsigned>(years.size());
      years.push_back(year ? countedYear(year->getNodeValue(n)) : 0);
      b.publicationNodes.push_back(n);
    }
  }
  std::vector<std::pair<unsigned, unsigned>> links, pseudoLinks;
  links.reserve(source.numberOfEdges());
  for (edge e : source.edges()) {
    unsigned s = source.source(e).id, t = source.target(e).id;
    if (pubOf[s] != kNone && authorOf[t] != kNone) links.emplace_back(pubOf[s], authorOf[t]);
    if (pubOf[t] != kNone && authorOf[s] != kNone) links.emplace_back(pubOf[t], authorOf[s]);
    if (pubOf[s] != kNone && isPseudo(t)) pseudoLinks.emplace_back(pubOf[s], t);
    if (pubOf[t] != kNone && isPseudo(s)) pseudoLinks.emplace_back(pubOf[t], s);
  }
  b.pseudoAuthorships = distinctLinks(pseudoLinks);
  b.pubs = gather(std::move(years), links, workers);
  return b;
}

// An "Authors" graph: the co-author edges of one key are one publication, an edge without a
// key is a publication of its own.
Bibliography readCoauthorEdges(const Graph& source, const StringProperty* key,
                               const IntegerProperty* year, const std::vector<char>& pseudo,
                               const fm3::Workers& workers) {
  Bibliography b;
  auto isPseudo = [&](unsigned id) { return !pseudo.empty() && pseudo[id]; };
  std::vector<unsigned> authorOf(source.nodeIdBound(), kNone);
  for (node n : source.nodes()) {
    if (isPseudo(n.id)) continue;
    authorOf[n.id] = static_cast<unsigned>(b.authors.size());
    b.authors.push_back(n);
  }
  std::vector<int> years;
  std::unordered_map<std::string, unsigned> byKey;
  std::vector<std::pair<unsigned, unsigned>> links, pseudoLinks;
  links.reserve(2 * static_cast<size_t>(source.numberOfEdges()));
  for (edge e : source.edges()) {
    unsigned s = source.source(e).id, t = source.target(e).id;
    if (s == t) continue;
    unsigned p = static_cast<unsigned>(years.size());
    const std::string* k = key ? &key->getEdgeValue(e) : nullptr;
    if (k != nullptr && !k->empty()) p = byKey.emplace(*k, p).first->second;
    if (p == years.size()) years.push_back(year ? countedYear(year->getEdgeValue(e)) : 0);
    for (unsigned a : {s, t}) {
      if (isPseudo(a))
        pseudoLinks.emplace_back(p, a);
      else
        links.emplace_back(p, authorOf[a]);
    }
  }
  b.pseudoAuthorships = distinctLinks(pseudoLinks);
  b.pubs = gather(std::move(years), links, workers);
  return b;
}

// What each author has among the publications counted: papers, years, and the joint ones.
struct AuthorCounts {
  // firstYear and lastYear stay 0 for an author without a dated paper.
  std::vector<int> papers, firstYear, lastYear;
  // Divided by withYear this gives the mean year, so undated papers do not pull it down.
  std::vector<double> yearSum;
  std::vector<unsigned> withYear;
  std::vector<size_t>
      jointStart;  // author a's joint publications: [jointStart[a], jointStart[a+1])
  std::vector<unsigned> jointPubs;
  size_t overMaxAuthors = 0;  // counted publications over the limit
};

AuthorCounts countAuthors(const Publications& pubs, size_t numAuthors,
                          const CoauthorshipOptions& options, const fm3::Workers& workers) {
  const bool yearBound = options.fromYear != INT_MIN || options.toYear != INT_MAX;
  auto counted = [&](unsigned p) {
    int y = pubs.year[p];
    return !yearBound || (y > 0 && y >= options.fromYear && y <= options.toYear);
  };
  auto joint = [&](unsigned p) {
    unsigned n = pubs.count(p);
    return n >= 2 && (options.maxAuthors == 0 || n <= options.maxAuthors);
  };
  AuthorCounts c;
  c.papers.assign(numAuthors, 0);
  c.firstYear.assign(numAuthors, 0);
  c.lastYear.assign(numAuthors, 0);
  c.yearSum.assign(numAuthors, 0);
  c.withYear.assign(numAuthors, 0);
  c.jointStart.assign(numAuthors + 1, 0);
  for (unsigned p = 0; p < pubs.size(); ++p) {
    if (!counted(p)) continue;
    const int y = pubs.year[p];
    const bool isJoint = joint(p);
    if (options.maxAuthors != 0 && pubs.count(p) > options.maxAuthors) ++c.overMaxAuthors;
    for (const unsigned* a = pubs.begin(p); a != pubs.end(p); ++a) {
      ++c.papers[*a];
      if (isJoint) ++c.jointStart[*a + 1];
      if (y > 0) {
        if (c.firstYear[*a] == 0 || y < c.firstYear[*a]) c.firstYear[*a] = y;
        if (y > c.lastYear[*a]) c.lastYear[*a] = y;
        c.yearSum[*a] += y;
        ++c.withYear[*a];
      }
    }
  }
  for (size_t a = 0; a < numAuthors; ++a) c.jointStart[a + 1] += c.jointStart[a];
  c.jointPubs.resize(c.jointStart[numAuthors]);
  std::vector<size_t> fill(c.jointStart.begin(), c.jointStart.end() - 1);
  for (unsigned p = 0; p < pubs.size(); ++p)
    if (counted(p) && joint(p))
      for (const unsigned* a = pubs.begin(p); a != pubs.end(p); ++a) c.jointPubs[fill[*a]++] = p;
  // Fractional shares are added a paper size at a time (count / (n - 1)), so that a whole sum
  // of them is whole: 1 + 3 x 1/3 is 2, not 1.9999999999999998.
  if (options.fractional)
    workers.forEach(numAuthors, 4096, [&](size_t a) {
      std::stable_sort(c.jointPubs.begin() + static_cast<std::ptrdiff_t>(c.jointStart[a]),
                       c.jointPubs.begin() + static_cast<std::ptrdiff_t>(c.jointStart[a + 1]),
                       [&](unsigned p, unsigned q) { return pubs.count(p) < pubs.count(q); });
    });
  return c;
}

// One node per author with a paper counted; returns each author's node id, kNone for the rest.
std::vector<unsigned> addAuthorNodes(const Graph& source, const std::vector<node>& authors,
                                     const AuthorCounts& c, const fm3::Workers& workers,
                                     Graph& network) {
  std::vector<unsigned> nodeOf(authors.size(), kNone);
  unsigned kept = 0;
  for (size_t a = 0; a < authors.size(); ++a)
    if (c.papers[a] > 0) nodeOf[a] = kept++;
  std::vector<node> made;
  network.addNodes(kept, made);
  auto* papersOut = network.getProperty<IntegerProperty>(kPapers);
  auto* firstOut = network.getProperty<IntegerProperty>(kFirstYear);
  auto* lastOut = network.getProperty<IntegerProperty>(kLastYear);
  auto* meanOut = network.getProperty<DoubleProperty>(kMeanYear);
  network.getProperty<IntegerProperty>(kCoauthors);
  network.getProperty<IntegerProperty>(analysis::kCommunityProperty);
  Jobs jobs;
  auto count = [&](IntegerProperty* out, const std::vector<int>& values) {
    jobs.emplace_back([&nodeOf, out, &values] {
      for (size_t a = 0; a < nodeOf.size(); ++a)
        if (nodeOf[a] != kNone) out->setNodeValue(node(nodeOf[a]), values[a]);
    });
  };
  count(papersOut, c.papers);
  count(firstOut, c.firstYear);
  count(lastOut, c.lastYear);
  jobs.emplace_back([&] {
    for (size_t a = 0; a < nodeOf.size(); ++a)
      if (nodeOf[a] != kNone && c.withYear[a] > 0)
        meanOut->setNodeValue(node(nodeOf[a]), c.yearSum[a] / c.withYear[a]);
  });
  copyAuthorValues(source, network, authors, nodeOf, jobs);
  runJobs(&workers, jobs);
  return nodeOf;
}

// One co-author of higher index, with what their joint papers add up to.
struct Link {
  unsigned other;
  int first, last;
  double weight;
};

// Author a's co-authors of higher index, ascending, appended to `out`. The joint papers are
// taken in the order of jointPubs, so that fractional shares are added as in one thread.
void linksOf(unsigned a, const Publications& pubs, const AuthorCounts& c, bool fractional,
             std::vector<uint64_t>& scratch, std::vector<Link>& out) {
  // (co-author, joint paper's position) in one key: sorting groups each co-author's papers
  // and keeps them in order.
  scratch.clear();
  const size_t begin = c.jointStart[a], end = c.jointStart[a + 1];
  for (size_t j = begin; j < end; ++j) {
    const unsigned p = c.jointPubs[j];
    for (const unsigned* b = std::upper_bound(pubs.begin(p), pubs.end(p), a); b != pubs.end(p); ++b)
      scratch.push_back(uint64_t{*b} << 32 | (j - begin));
  }
  std::sort(scratch.begin(), scratch.end());
  for (size_t k = 0; k < scratch.size();) {
    const unsigned b = static_cast<unsigned>(scratch[k] >> 32);
    Link l{b, 0, 0, 0};
    unsigned count = 0, size = 0;
    for (; k < scratch.size() && static_cast<unsigned>(scratch[k] >> 32) == b; ++k) {
      const unsigned p = c.jointPubs[begin + static_cast<uint32_t>(scratch[k])];
      const int y = pubs.year[p];
      if (y > 0) {
        if (l.first == 0 || y < l.first) l.first = y;
        if (y > l.last) l.last = y;
      }
      // Fractional shares go in a paper size at a time (see countAuthors).
      if (fractional && count > 0 && pubs.count(p) != size) {
        l.weight += count / static_cast<double>(size - 1);
        count = 0;
      }
      size = pubs.count(p);
      ++count;
    }
    l.weight += fractional ? count / static_cast<double>(size - 1) : count;
    out.push_back(l);
  }
}

// Each author's co-authors of higher index as edges sorted by their ends, and each author's
// number of co-authors. The links are found on the workers a wave of authors at a time, so that
// only two waves' links are held; one wave's edges are added in the order of their authors while
// the next wave is found.
void addCoauthorEdges(const Publications& pubs, const AuthorCounts& c,
                      const std::vector<unsigned>& nodeOf, bool fractional,
                      const fm3::Workers& workers, Graph& network) {
  const size_t numAuthors = nodeOf.size();
  auto* weightOut = network.getProperty<DoubleProperty>(kWeightProperty);
  auto* firstOut = network.getProperty<IntegerProperty>(kFirstYear);
  auto* lastOut = network.getProperty<IntegerProperty>(kLastYear);
  std::vector<int> coauthors(numAuthors, 0);
  constexpr size_t kAuthorsPerChunk = 128, kChunksPerWave = 256;
  constexpr size_t kWave = kAuthorsPerChunk * kChunksPerWave;
  struct Chunk {
    std::vector<Link> links;
    std::vector<size_t> ends;  // by author of the chunk: the end of its links
  };
  struct Wave {
    std::vector<Chunk> chunks{kChunksPerWave};
    size_t from = 0, count = 0;  // first author, chunks in use
  };
  Wave waves[2];
  std::vector<std::vector<uint64_t>> scratch(workers.threads());
  auto find = [&](Wave& w, size_t from) {
    const size_t to = std::min(numAuthors, from + kWave);
    w.from = from;
    w.count = (to - from + kAuthorsPerChunk - 1) / kAuthorsPerChunk;
    workers.forEach(w.count, 1, [&](size_t k) {
      Chunk& chunk = w.chunks[k];
      chunk.links.clear();
      chunk.ends.clear();
      std::vector<uint64_t>& keys = scratch[fm3::Workers::slot()];
      const size_t last = std::min(to, from + (k + 1) * kAuthorsPerChunk);
      for (size_t a = from + k * kAuthorsPerChunk; a < last; ++a) {
        linksOf(static_cast<unsigned>(a), pubs, c, fractional, keys, chunk.links);
        chunk.ends.push_back(chunk.links.size());
      }
    });
  };
  auto add = [&](Wave& w) {
    auto links = [&](auto&& addOne) {
      for (size_t k = 0; k < w.count; ++k) {
        const Chunk& chunk = w.chunks[k];
        size_t l = 0;
        for (size_t i = 0; i < chunk.ends.size(); ++i) {
          const size_t a = w.from + k * kAuthorsPerChunk + i;
          for (; l < chunk.ends[i]; ++l) {
            const unsigned b = chunk.links[l].other;
            addOne(node(nodeOf[a]), node(nodeOf[b]));
            ++coauthors[a];
            ++coauthors[b];
          }
        }
      }
    };
    // The wave's edges follow each other by id.
    const unsigned first = network.addEdges(links, workers.threads()).id;
    // One property to a thread: values of different properties are stored apart.
    workers.forEach(3, 1, [&](size_t which) {
      unsigned e = first;
      for (size_t k = 0; k < w.count; ++k)
        for (const Link& l : w.chunks[k].links) {
          const edge at(e++);
          if (which == 0)
            weightOut->setEdgeValue(at, l.weight);
          else if (which == 1)
            firstOut->setEdgeValue(at, l.first);
          else
            lastOut->setEdgeValue(at, l.last);
        }
    });
  };
  if (numAuthors > 0) find(waves[0], 0);
  for (size_t from = 0, k = 0; from < numAuthors; from += kWave, k ^= 1) {
    if (from + kWave >= numAuthors) {
      add(waves[k]);
      break;
    }
    // The graph is only touched by `add`, so the next wave can be found meanwhile.
    workers.forEach(2, 1, [&](size_t job) {
      if (job == 0)
        add(waves[k]);
      else
        find(waves[k ^ 1], from + kWave);
    });
  }
  auto* coauthorsOut = network.getProperty<IntegerProperty>(kCoauthors);
  for (size_t a = 0; a < numAuthors; ++a)
    if (nodeOf[a] != kNone) coauthorsOut->setNodeValue(node(nodeOf[a]), coauthors[a]);
}

}  // namespace

namespace {

// Each network author's counted publications, from the joint and single-author ones alike.
void listPapers(const Bibliography& b, const std::vector<unsigned>& nodeOf,
                const CoauthorshipOptions& options, AuthorPapers& out) {
  out = AuthorPapers();
  if (b.publicationNodes.empty()) return;
  const bool yearBound = options.fromYear != INT_MIN || options.toYear != INT_MAX;
  size_t nodes = 0;
  for (unsigned n : nodeOf) nodes += n != kNone;
  out.start.assign(nodes + 1, 0);
  std::vector<unsigned> index(b.pubs.size(), kNone);
  for (unsigned p = 0; p < b.pubs.size(); ++p) {
    const int y = b.pubs.year[p];
    if (yearBound && !(y > 0 && y >= options.fromYear && y <= options.toYear)) continue;
    index[p] = static_cast<unsigned>(out.publications.size());
    out.publications.push_back(b.publicationNodes[p]);
    out.years.push_back(y);
    for (const unsigned* a = b.pubs.begin(p); a != b.pubs.end(p); ++a)
      if (nodeOf[*a] != kNone) ++out.start[nodeOf[*a] + 1];
  }
  for (size_t n = 0; n < nodes; ++n) out.start[n + 1] += out.start[n];
  out.papers.resize(out.start[nodes]);
  std::vector<size_t> fill(out.start.begin(), out.start.end() - 1);
  for (unsigned p = 0; p < b.pubs.size(); ++p) {
    if (index[p] == kNone) continue;
    for (const unsigned* a = b.pubs.begin(p); a != b.pubs.end(p); ++a)
      if (nodeOf[*a] != kNone) out.papers[fill[nodeOf[*a]]++] = index[p];
  }
}

// Millions of titles: copied side by side.
void copyTitles(const Graph& source, const fm3::Workers& workers, AuthorPapers& papers) {
  const auto* title = findProperty<StringProperty>(source, kTitle);
  if (title == nullptr) return;
  papers.titles.resize(papers.publications.size());
  workers.forEach(papers.publications.size(), 4096, [&](size_t k) {
    papers.titles[k] = title->getNodeValue(papers.publications[k]);
  });
}

}  // namespace

CoauthorshipResult buildCoauthorship(const Graph& source, Graph& network,
                                     const CoauthorshipOptions& options) {
  // The lists are built all the same and then dropped.
  AuthorPapers unused;
  return buildCoauthorship(source, network, options, unused);
}

CoauthorshipResult buildCoauthorship(const Graph& source, Graph& network,
                                     const CoauthorshipOptions& options, AuthorPapers& papers) {
  papers = AuthorPapers();
  network.setDirected(false);
  if (isCoauthorship(source)) {
    const char* recount = options.fractional                                   ? "fractional"
                          : options.maxAuthors != 0 && options.maxAuthorsAsked ? "maxAuthors"
                          : options.fromYear != INT_MIN                        ? "fromYear"
                          : options.toYear != INT_MAX                          ? "toYear"
                                                                               : nullptr;
    if (recount != nullptr) throw RecountRefused(recount);
    copyNetwork(source, network);
    return {};
  }
  const auto* key = findProperty<StringProperty>(source, kKey);
  const auto* year = findProperty<IntegerProperty>(source, kYear);
  const fm3::Workers workers(options.threads != 0 ? options.threads : machine::usableCores());
  const std::vector<char> pseudo = pseudoAuthorsOf(source, options, workers);
  const Bibliography b = key != nullptr && key->numberOfNonDefaultValuatedNodes() > 0
                             ? readPublicationNodes(source, *key, year, pseudo, workers)
                             : readCoauthorEdges(source, key, year, pseudo, workers);
  const AuthorCounts counts = countAuthors(b.pubs, b.authors.size(), options, workers);
  const std::vector<unsigned> nodeOf = addAuthorNodes(source, b.authors, counts, workers, network);
  // The papers are listed from the bibliography alone while the edges go into the network.
  workers.forEach(2, 1, [&](size_t job) {
    if (job == 0) {
      addCoauthorEdges(b.pubs, counts, nodeOf, options.fractional, workers, network);
    } else {
      listPapers(b, nodeOf, options, papers);
      copyTitles(source, workers, papers);
    }
  });
  CoauthorshipResult result;
  result.pseudoAuthorships = b.pseudoAuthorships;
  result.overMaxAuthors = counts.overMaxAuthors;
  return result;
}

}  // namespace bibnet
