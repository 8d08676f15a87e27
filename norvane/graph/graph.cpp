// The graph store.
#include "norvane/graph/graph.h"

#include <algorithm>
#include <cassert>
#include <system_error>
#include <thread>

namespace nrv {

Graph::Graph() = default;
Graph::~Graph() = default;

node Graph::addNode() {
  node n(nodeIdBound());
  nodeAlive_.push_back(1);
  incidence_.emplace_back();
  // While the list is dirty the new node is left out, since the next nodes() call rebuilds it from
  // nodeAlive_ and finds it there.
  if (!nodesDirty_) nodes_.push_back(n);
  ++nodeCount_;
  return n;
}

void Graph::addNodes(unsigned n, std::vector<node>& added) {
  unsigned first = nodeIdBound();
  nodeAlive_.resize(first + n, 1);
  incidence_.resize(first + n);
  added.reserve(added.size() + n);
  if (!nodesDirty_) nodes_.reserve(nodes_.size() + n);
  for (unsigned i = 0; i < n; ++i) {
    added.push_back(node(first + i));
    if (!nodesDirty_) nodes_.push_back(node(first + i));
  }
  nodeCount_ += n;
}

void Graph::delNode(node n, bool) {
  assert(isElement(n));
  if (!isElement(n)) return;
  // Walks a copy, because delEdge() rewrites the list being read. A self-loop is in that copy
  // twice, so the second sight of it must be skipped as already deleted.
  for (edge e : incidentEdges(n))
    if (isElement(e)) delEdge(e);
  for (auto& p : properties_) p.second->eraseNode(n);
  nodeAlive_[n.id] = 0;
  --nodeCount_;
  nodesDirty_ = true;
}

edge Graph::addEdge(node source, node target) {
  assert(isElement(source) && isElement(target));
  edge e(edgeIdBound());
  edgeEnds_.push_back({source.id, target.id, {kNoLink, kNoLink}, true});
  // The record must be in edgeEnds_ first, as linking writes its next fields. Edge 5 has ends 10
  // (source) and 11 (target); a self-loop puts both in one list and adds 2 to the degree.
  link(source.id, 2 * e.id);
  link(target.id, 2 * e.id + 1);
  if (!edgesDirty_) edges_.push_back(e);
  ++edgeCount_;
  return e;
}

// Expects the edges from `first` on to be stored alive, with both next links at kNoLink, but not
// yet counted or listed.
void Graph::linkAdded(unsigned first, unsigned threads) {
  const unsigned bound = edgeIdBound();
  if (!edgesDirty_) {
    // Grown by half at least, so that many calls in a row do not copy the list each time.
    if (edges_.capacity() < bound)
      edges_.reserve(std::max<std::size_t>(bound, edges_.capacity() + edges_.capacity() / 2));
    for (unsigned e = first; e < bound; ++e) edges_.push_back(edge(e));
  }
  edgeCount_ += bound - first;
  // Each thread threads the lists of its own blocks of nodes, walking the edges in order: a list
  // is written by one thread only, and a block fills whole cache lines of incidence_.
  constexpr unsigned kBlockShift = 6;
  constexpr unsigned kEdgesPerThread = 1u << 16;
  const unsigned count = bound - first;
  // Each thread needs 65536 edges to be worth starting: 200000 edges with 8 threads asked for give
  // 3. The outer max turns 0 into 1, which also keeps the modulo below valid.
  threads = std::max(1u, std::min(threads, count / kEdgesPerThread));
  auto linkShare = [this, first, bound, threads](unsigned share) {
    for (unsigned e = first; e < bound; ++e) {
      const unsigned source = edgeEnds_[e].source, target = edgeEnds_[e].target;
      // Node 130 is in block 2 (130 >> 6), so with 3 threads share 2 alone links its ends. As
      // every share scans the edges by ascending id, each list ends up in the order addEdge()
      // would give.
      if ((source >> kBlockShift) % threads == share) link(source, 2 * e);
      if ((target >> kBlockShift) % threads == share) link(target, 2 * e + 1);
    }
  };
  if (threads == 1) {
    linkShare(0);
    return;
  }
  std::vector<std::thread> helpers;
  try {
    for (unsigned share = 1; share < threads; ++share) helpers.emplace_back(linkShare, share);
  } catch (const std::system_error&) {
    // Fewer threads than asked: the shares none took are linked here, in the same way.
    for (unsigned share = static_cast<unsigned>(helpers.size()) + 1; share < threads; ++share)
      linkShare(share);
  }
  linkShare(0);
  for (std::thread& t : helpers) t.join();
}

void Graph::delEdge(edge e) {
  assert(isElement(e));
  if (!isElement(e)) return;
  unlink(edgeEnds_[e.id].source, 2 * e.id);
  unlink(edgeEnds_[e.id].target, 2 * e.id + 1);
  for (auto& p : properties_) p.second->eraseEdge(e);
  edgeEnds_[e.id].alive = false;
  --edgeCount_;
  edgesDirty_ = true;
}

void Graph::delEdges(const std::vector<edge>& gone) { delEdges(gone, nullptr); }

// Marks all the edges dead first and repairs the lists afterwards, so a node losing many edges has
// its list walked once rather than once per edge. Between the two steps the lists still hold dead
// ends.
void Graph::delEdges(const std::vector<edge>& gone, const std::vector<char>* going) {
  std::vector<unsigned> touched;
  std::vector<char> seen;
  for (edge e : gone) {
    if (!isElement(e)) continue;
    for (auto& p : properties_) p.second->eraseEdge(e);
    edgeEnds_[e.id].alive = false;
    --edgeCount_;
    edgesDirty_ = true;
    for (unsigned n : {edgeEnds_[e.id].source, edgeEnds_[e.id].target}) {
      if (seen.empty()) seen.assign(nodeIdBound(), 0);
      if (!seen[n]) {
        seen[n] = 1;
        touched.push_back(n);
      }
    }
  }
  for (unsigned n : touched)
    if (going && (*going)[n])
      incidence_[n] = Incidence();  // the node goes too: its list need not be walked
    else
      relink(n);
}

void Graph::delNodes(const std::vector<node>& gone) {
  std::vector<char> going(nodeIdBound(), 0);
  std::size_t count = 0;
  for (node n : gone)
    if (isElement(n) && !going[n.id]) {
      going[n.id] = 1;
      ++count;
    }
  std::vector<edge> edges;
  // Many nodes: one pass over the edges beats walking each node's list.
  if (count > nodeCount_ / 16) {
    // Taken when more than a sixteenth of the live nodes go: of 100 nodes, 7 or more. An edge
    // between two such nodes is collected once here but twice in the other branch, which
    // delEdges() tolerates.
    for (edge e : this->edges())
      if (going[edgeEnds_[e.id].source] || going[edgeEnds_[e.id].target]) edges.push_back(e);
  } else {
    for (node n : gone)
      if (isElement(n))
        for (edge e : incidentEdges(n)) edges.push_back(e);
  }
  // Must come before the nodes are marked dead, so that the lists of the surviving neighbours are
  // repaired and no live edge is left with a dead end.
  delEdges(edges, &going);
  for (node n : gone) {
    if (!isElement(n)) continue;
    for (auto& p : properties_) p.second->eraseNode(n);
    nodeAlive_[n.id] = 0;
    --nodeCount_;
    nodesDirty_ = true;
  }
}

// The skipped ids become dead entries that belong to no list. With 3 ids given, a node bound of 10
// makes addNode() return 10 next. The cached lists stay valid, since no live element changes.
void Graph::skipIds(unsigned nodeBound, unsigned edgeBound) {
  if (nodeBound > nodeIdBound()) {
    nodeAlive_.resize(nodeBound, 0);
    incidence_.resize(nodeBound);
  }
  if (edgeBound > edgeIdBound()) edgeEnds_.resize(edgeBound, Ends{0, 0, {kNoLink, kNoLink}, false});
}

// Appends at the tail in constant time, which keeps creation order. The next link of `end` must
// already be kNoLink, as it is not reset here.
void Graph::link(unsigned n, unsigned end) {
  Incidence& in = incidence_[n];
  if (in.last == kNoLink)
    in.first = end;
  else
    nextOf(in.last) = end;
  in.last = end;
  ++in.degree;
}

// Links run one way only, so the predecessor is found by walking from the head. `end` must be in
// n's list, because the loop has no other stop.
void Graph::unlink(unsigned n, unsigned end) {
  Incidence& in = incidence_[n];
  unsigned before = kNoLink;
  for (unsigned at = in.first; at != end; at = nextOf(at)) before = at;
  (before == kNoLink ? in.first : nextOf(before)) = nextOf(end);
  if (in.last == end) in.last = before;
  --in.degree;
}

// Compacts the list in place: each live end is hooked behind the last live one. Only links of ends
// already passed are overwritten, and dead ends keep theirs, so the walk can go on through them.
// With A, B, C and B dead, A is linked to C and the degree becomes 2.
void Graph::relink(unsigned n) {
  Incidence& in = incidence_[n];
  unsigned before = kNoLink, degree = 0;
  for (unsigned at = in.first; at != kNoLink; at = nextOf(at)) {
    if (!edgeEnds_[at / 2].alive) continue;
    (before == kNoLink ? in.first : nextOf(before)) = at;
    before = at;
    ++degree;
  }
  if (before == kNoLink)
    in.first = kNoLink;
  else
    nextOf(before) = kNoLink;
  in.last = before;
  in.degree = degree;
}

std::vector<edge> Graph::incidentEdges(node n) const {
  std::vector<edge> list;
  list.reserve(incidence_[n.id].degree);
  for (unsigned at = incidence_[n.id].first; at != kNoLink; at = nextOf(at))
    list.push_back(edge(at / 2));
  return list;
}

// Rebuilds the cached list after deletions, ascending because ids are scanned from 0. This const
// call may therefore write, so it must not run beside another reader while the list is dirty. A
// reference obtained earlier names the same vector and changes with it.
const std::vector<node>& Graph::nodes() const {
  if (nodesDirty_) {
    nodes_.clear();
    nodes_.reserve(nodeCount_);
    for (unsigned i = 0; i < nodeAlive_.size(); ++i)
      if (nodeAlive_[i]) nodes_.push_back(node(i));
    nodesDirty_ = false;
  }
  return nodes_;
}

const std::vector<edge>& Graph::edges() const {
  if (edgesDirty_) {
    edges_.clear();
    edges_.reserve(edgeCount_);
    for (unsigned i = 0; i < edgeEnds_.size(); ++i)
      if (edgeEnds_[i].alive) edges_.push_back(edge(i));
    edgesDirty_ = false;
  }
  return edges_;
}

// For a self-loop this returns `n` itself. `n` must be one of the edge's ends; for any other node
// the result is just the source.
node Graph::opposite(edge e, node n) const {
  const Ends& ends = edgeEnds_[e.id];
  return node(ends.source == n.id ? ends.target : ends.source);
}

PropertyInterface* Graph::getProperty(const std::string& name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? nullptr : it->second.get();
}

// A "viewColor" created as another kind fails the cast and is left as it is.
void Graph::setViewDefaults(PropertyInterface* p) {
  if (auto* color = dynamic_cast<ColorProperty*>(p); color && p->getName() == "viewColor") {
    color->setAllNodeValue(Color(255, 95, 95));
    color->setAllEdgeValue(Color(180, 180, 180));
  }
}

void Graph::delLocalProperty(const std::string& name) { properties_.erase(name); }

std::vector<std::unique_ptr<PropertyInterface>> Graph::takeProperties() {
  std::vector<std::unique_ptr<PropertyInterface>> taken;
  taken.reserve(properties_.size());
  for (auto& p : properties_) taken.push_back(std::move(p.second));
  // Drops the entries emptied by the moves; otherwise lookups would find null properties and
  // deletions would call through them.
  properties_.clear();
  return taken;
}

std::vector<std::string> Graph::getPropertyNames() const {
  std::vector<std::string> names;
  names.reserve(properties_.size());
  for (const auto& p : properties_) names.push_back(p.first);
  return names;
}

}  // namespace nrv
