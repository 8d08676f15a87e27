// What the GraphML and GEXF readers share: the parsed document with places for messages, and
// the building of nodes and edges from the ids the document gives them.
#pragma once

#include <istream>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "norvane/graph/graph.h"

namespace nrv {
namespace io {

/// An XML document read whole, whose faults are reported as file:line:column: message.
class XmlGraphDocument {
 public:
  /// Throws io_error when the bytes cannot be read or are no well-formed XML.
  XmlGraphDocument(std::istream& in, std::string fileName);
  pugi::xml_node root() const { return doc_.document_element(); }
  [[noreturn]] void fail(pugi::xml_node at, const std::string& message) const;
  [[noreturn]] void failAt(ptrdiff_t offset, const std::string& message) const;
  /// The value of `attribute` on `x`; fails when it is missing or empty.
  std::string required(pugi::xml_node x, const char* attribute) const;

 private:
  std::string text_;
  std::string file_;
  pugi::xml_document doc_;
};

/// Gives nodes and edges the ids of the document: an id of the form <prefix><number> keeps its
/// number when every element of its kind has one; otherwise elements are numbered in document
/// order. Ids must be unique and edges must join listed nodes. The graph is as directed as its
/// edges, each by its own mark or the document's default: edges of both kinds are refused, as a
/// graph of ours is one or the other.
class XmlGraphBuilder {
 public:
  XmlGraphBuilder(const XmlGraphDocument& doc, Graph& graph) : doc_(doc), graph_(graph) {}
  void addNode(pugi::xml_node element, const std::string& id);
  void addEdge(pugi::xml_node element, const std::string& id, const std::string& source,
               const std::string& target, bool directed);
  /// Creates the elements collected; `nodePrefix` and `edgePrefix` are the id forms kept, and
  /// `directed` the direction of a graph without edges.
  void build(const char* nodePrefix, const char* edgePrefix, bool directed);
  /// After build(): the element made of each XML element, in document order.
  const std::vector<std::pair<pugi::xml_node, node>>& nodes() const { return nodeElements_; }
  const std::vector<std::pair<pugi::xml_node, edge>>& edges() const { return edgeElements_; }

 private:
  struct Pending {
    pugi::xml_node element;
    std::string id, source, target;
    bool directed;
  };
  std::vector<unsigned> numbers(const std::vector<Pending>& items, const char* prefix,
                                const char* what) const;

  const XmlGraphDocument& doc_;
  Graph& graph_;
  std::vector<Pending> pendingNodes_, pendingEdges_;
  std::vector<std::pair<pugi::xml_node, node>> nodeElements_;
  std::vector<std::pair<pugi::xml_node, edge>> edgeElements_;
};

}  // namespace io
}  // namespace nrv
