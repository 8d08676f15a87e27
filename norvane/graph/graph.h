// The graph store: nodes and edges with dense ids, and named typed properties.
#pragma once

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "norvane/graph/property.h"
#include "norvane/graph/types.h"

namespace nrv {

class DataSet;
class PluginProgress;

/// A multigraph (self-loops and parallel edges allowed), directed unless marked otherwise; the
/// mark only tells readers and writers how to take the edges. Ids are handed out densely
/// from 0 and never reused, so a deleted element leaves a gap below nodeIdBound().
/// Handles are plain ids: isElement() rejects deleted ones and ids never given; the other
/// operations expect live elements of this graph (checked only by assert).
class Graph {
 public:
  Graph();
  ~Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  node addNode();
  /// Adds `n` nodes with one allocation per array and appends them to `added`.
  void addNodes(unsigned n, std::vector<node>& added);
  /// Deletes the node and its edges. There are no subgraphs here, so `deleteInAllGraphs`
  /// changes nothing.
  void delNode(node n, bool deleteInAllGraphs = false);
  edge addEdge(node source, node target);
  /// Adds the edges that `make(add)` names, calling `add(source, target)` for each in order;
  /// the graph is then as after addEdge() of each in that order. The nodes' incidence lists
  /// are threaded afterwards on up to `threads` threads. Returns the first edge added (the
  /// others follow it by id), or edge(edgeIdBound()) when none was.
  template <class Make>
  edge addEdges(Make&& make, unsigned threads = 1) {
    const unsigned first = edgeIdBound();
    make([this](node source, node target) {
      edgeEnds_.push_back({source.id, target.id, {kNoLink, kNoLink}, true});
    });
    linkAdded(first, threads);
    return edge(first);
  }
  void delEdge(edge e);
  /// Deletes these edges (nodes with their edges) as one by one deletes would, leaving the same
  /// order of what remains, but walks each touched node's list once. Deleted elements and
  /// repeats in the list are ignored.
  void delEdges(const std::vector<edge>& gone);
  void delNodes(const std::vector<node>& gone);
  /// Makes the next ids handed out at least these bounds, leaving the ids skipped as gaps
  /// (for readers that restore a graph with its ids). Lower bounds change nothing.
  void skipIds(unsigned nodeIdBound, unsigned edgeIdBound);

  /// An undirected graph keeps each edge's source and target as made; only the meaning changes.
  bool isDirected() const { return directed_; }
  void setDirected(bool directed) { directed_ = directed; }

  bool isElement(node n) const { return n.id < nodeAlive_.size() && nodeAlive_[n.id]; }
  bool isElement(edge e) const { return e.id < edgeEnds_.size() && edgeEnds_[e.id].alive; }
  unsigned numberOfNodes() const { return nodeCount_; }
  unsigned numberOfEdges() const { return edgeCount_; }
  /// Live nodes (edges), ascending ids.
  const std::vector<node>& nodes() const;
  const std::vector<edge>& edges() const;
  /// One more than the largest id ever given: the size for arrays indexed by id.
  unsigned nodeIdBound() const { return static_cast<unsigned>(nodeAlive_.size()); }
  unsigned edgeIdBound() const { return static_cast<unsigned>(edgeEnds_.size()); }

  node source(edge e) const { return node(edgeEnds_[e.id].source); }
  node target(edge e) const { return node(edgeEnds_[e.id].target); }
  node opposite(edge e, node n) const;
  /// Edges in and out of `n`, in order of creation; a self-loop appears twice.
  std::vector<edge> incidentEdges(node n) const;
  unsigned deg(node n) const { return incidence_[n.id].degree; }

  /// The property of that name, created as a local property of kind P when absent; nullptr
  /// when a property of that name exists with another kind. The graph owns it. A new
  /// "viewColor" starts with the host's colours (nodes 255,95,95; edges 180,180,180).
  template <class P>
  P* getProperty(const std::string& name) {
    auto it = properties_.find(name);
    if (it != properties_.end()) return dynamic_cast<P*>(it->second.get());
    auto* p = new P(this, name);
    properties_.emplace(name, std::unique_ptr<PropertyInterface>(p));
    setViewDefaults(p);
    return p;
  }
  template <class P>
  P* getLocalProperty(const std::string& name) {
    return getProperty<P>(name);
  }
  /// The property of that name of any kind, or nullptr.
  PropertyInterface* getProperty(const std::string& name) const;
  bool existProperty(const std::string& name) const { return properties_.count(name) != 0; }
  bool existLocalProperty(const std::string& name) const { return existProperty(name); }
  /// Deletes the property; pointers to it dangle afterwards. Absent names are ignored.
  void delLocalProperty(const std::string& name);
  /// Takes every property out of the graph, for a caller that frees them elsewhere (side by side,
  /// say); pointers to them stay valid as long as the caller keeps them.
  std::vector<std::unique_ptr<PropertyInterface>> takeProperties();
  /// Names of all properties, sorted.
  std::vector<std::string> getPropertyNames() const;

  /// Runs the algorithm registered under `algorithm` into `result` (for a layout algorithm, a
  /// LayoutProperty of this graph). The result is written only when the algorithm succeeds or
  /// is stopped, not when it fails or is cancelled. Returns false with a one-line message in
  /// `errorMessage` when the name is unknown, the property does not fit, check() refuses or
  /// run() fails. Without `progress` a silent one is used.
  bool applyPropertyAlgorithm(const std::string& algorithm, PropertyInterface* result,
                              std::string& errorMessage, PluginProgress* progress = nullptr,
                              DataSet* parameters = nullptr);

 private:
  void setViewDefaults(PropertyInterface* p);
  // A node's incident edges are threaded through the edges, so that adding an edge allocates
  // nothing per node. A link names an edge end: edge id * 2, plus 1 for the target end.
  static constexpr unsigned kNoLink = UINT_MAX;
  struct Ends {
    unsigned source, target;
    unsigned next[2];  // the link after each end in its node's list
    bool alive;
  };
  struct Incidence {
    unsigned first = kNoLink, last = kNoLink, degree = 0;
  };
  void link(unsigned n, unsigned end);
  // Counts and links the edges from id `first` on, added unlinked.
  void linkAdded(unsigned first, unsigned threads);
  void unlink(unsigned n, unsigned end);
  // Without the lists of the nodes marked in `going`, which go next.
  void delEdges(const std::vector<edge>& gone, const std::vector<char>* going);
  // Drops from n's list the ends of edges no longer alive.
  void relink(unsigned n);
  unsigned& nextOf(unsigned end) { return edgeEnds_[end / 2].next[end % 2]; }
  unsigned nextOf(unsigned end) const { return edgeEnds_[end / 2].next[end % 2]; }

  std::vector<char> nodeAlive_;
  std::vector<Incidence> incidence_;
  std::vector<Ends> edgeEnds_;
  unsigned nodeCount_ = 0, edgeCount_ = 0;
  bool directed_ = true;
  // Deletions only mark the lists dirty; they are compacted on the next read.
  mutable std::vector<node> nodes_;
  mutable std::vector<edge> edges_;
  mutable bool nodesDirty_ = false, edgesDirty_ = false;
  std::map<std::string, std::unique_ptr<PropertyInterface>> properties_;
};

}  // namespace nrv
