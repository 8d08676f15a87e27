// Typed node and edge properties: values by id, sparse or dense (see valuestore.h), with the
// default held once.
#pragma once

#include <string>
#include <vector>

#include "norvane/graph/color.h"
#include "norvane/graph/coord.h"
#include "norvane/graph/types.h"
#include "norvane/graph/valuestore.h"
#include "norvane/graph/valuetext.h"

namespace nrv {

class Graph;

/// What every property offers without knowing its value type.
class PropertyInterface {
 public:
  PropertyInterface(Graph* graph, std::string name) : graph_(graph), name_(std::move(name)) {}
  virtual ~PropertyInterface();
  PropertyInterface(const PropertyInterface&) = delete;
  PropertyInterface& operator=(const PropertyInterface&) = delete;

  const std::string& getName() const { return name_; }
  Graph* getGraph() const { return graph_; }
  /// "string", "int", "double", "bool", "color", "layout", "int vector" or "string vector".
  virtual std::string getTypename() const = 0;

  /// Converts `text` strictly (see valuetext.h) and stores it; false and nothing stored when
  /// the text is not a value of this kind.
  virtual bool setNodeStringValue(node n, const std::string& text) = 0;
  virtual bool setEdgeStringValue(edge e, const std::string& text) = 0;
  virtual bool setAllNodeStringValue(const std::string& text) = 0;
  virtual bool setAllEdgeStringValue(const std::string& text) = 0;
  virtual std::string getNodeStringValue(node n) const = 0;
  virtual std::string getEdgeStringValue(edge e) const = 0;
  virtual std::string getNodeDefaultStringValue() const = 0;
  virtual std::string getEdgeDefaultStringValue() const = 0;

  virtual bool nodeValueIsDefault(node n) const = 0;
  virtual bool edgeValueIsDefault(edge e) const = 0;
  /// Live nodes (edges) of the graph whose value differs from the default.
  virtual unsigned numberOfNonDefaultValuatedNodes() const = 0;
  virtual unsigned numberOfNonDefaultValuatedEdges() const = 0;

 protected:
  friend class Graph;
  // The graph resets the values of elements it deletes, so that ids are never seen again.
  virtual void eraseNode(node n) = 0;
  virtual void eraseEdge(edge e) = 0;

 private:
  Graph* graph_;
  std::string name_;
};

/// A property whose values are of type T. Elements never set hold the default; reading an id
/// that was never valuated, or of a deleted element, gives the default.
template <class T>
class TypedProperty : public PropertyInterface {
 public:
  using value_type = T;
  TypedProperty(Graph* graph, std::string name) : PropertyInterface(graph, std::move(name)) {}

  void setNodeValue(node n, const T& v) { nodeValues_.set(n.id, v, nodeDefault_, nodeBound()); }
  void setEdgeValue(edge e, const T& v) { edgeValues_.set(e.id, v, edgeDefault_, edgeBound()); }
  const T& getNodeValue(node n) const { return nodeValues_.get(n.id, nodeDefault_); }
  const T& getEdgeValue(edge e) const { return edgeValues_.get(e.id, edgeDefault_); }
  /// Makes `v` the default and the value of every node, including nodes created later.
  void setAllNodeValue(const T& v) {
    nodeDefault_ = v;
    nodeValues_.clear();
  }
  void setAllEdgeValue(const T& v) {
    edgeDefault_ = v;
    edgeValues_.clear();
  }
  const T& getNodeDefaultValue() const { return nodeDefault_; }
  const T& getEdgeDefaultValue() const { return edgeDefault_; }
  /// Takes over defaults and values of `other` (a property of the same graph).
  void copy(const TypedProperty<T>& other) {
    nodeDefault_ = other.nodeDefault_;
    edgeDefault_ = other.edgeDefault_;
    nodeValues_ = other.nodeValues_;
    edgeValues_ = other.edgeValues_;
  }

  bool setNodeStringValue(node n, const std::string& text) override {
    T v;
    if (!fromText(text, v)) return false;
    nodeValues_.set(n.id, std::move(v), nodeDefault_, nodeBound());
    return true;
  }
  bool setEdgeStringValue(edge e, const std::string& text) override {
    T v;
    if (!fromText(text, v)) return false;
    edgeValues_.set(e.id, std::move(v), edgeDefault_, edgeBound());
    return true;
  }
  bool setAllNodeStringValue(const std::string& text) override {
    T v;
    if (!fromText(text, v)) return false;
    setAllNodeValue(v);
    return true;
  }
  bool setAllEdgeStringValue(const std::string& text) override {
    T v;
    if (!fromText(text, v)) return false;
    setAllEdgeValue(v);
    return true;
  }
  std::string getNodeStringValue(node n) const override { return toText(getNodeValue(n)); }
  std::string getEdgeStringValue(edge e) const override { return toText(getEdgeValue(e)); }
  std::string getNodeDefaultStringValue() const override { return toText(nodeDefault_); }
  std::string getEdgeDefaultStringValue() const override { return toText(edgeDefault_); }

  bool nodeValueIsDefault(node n) const override { return getNodeValue(n) == nodeDefault_; }
  bool edgeValueIsDefault(edge e) const override { return getEdgeValue(e) == edgeDefault_; }
  unsigned numberOfNonDefaultValuatedNodes() const override;
  unsigned numberOfNonDefaultValuatedEdges() const override;

 protected:
  void eraseNode(node n) override { nodeValues_.reset(n.id, nodeDefault_); }
  void eraseEdge(edge e) override { edgeValues_.reset(e.id, edgeDefault_); }

 private:
  unsigned nodeBound() const;
  unsigned edgeBound() const;

  T nodeDefault_{}, edgeDefault_{};
  ValueStore<T> nodeValues_, edgeValues_;
};

extern template class TypedProperty<std::string>;
extern template class TypedProperty<int>;
extern template class TypedProperty<double>;
extern template class TypedProperty<bool>;
extern template class TypedProperty<Color>;
extern template class TypedProperty<Coord>;
extern template class TypedProperty<std::vector<int>>;
extern template class TypedProperty<std::vector<std::string>>;

#define NRV_DECLARE_PROPERTY(Name, Type)                                                          \
  class Name final : public TypedProperty<Type> {                                                 \
   public:                                                                                        \
    explicit Name(Graph* graph, std::string name = "") : TypedProperty(graph, std::move(name)) {} \
    std::string getTypename() const override;                                                     \
  };

/// Text values, stored as the bytes given.
NRV_DECLARE_PROPERTY(StringProperty, std::string)
/// 32-bit integers.
NRV_DECLARE_PROPERTY(IntegerProperty, int)
NRV_DECLARE_PROPERTY(DoubleProperty, double)
NRV_DECLARE_PROPERTY(BooleanProperty, bool)
NRV_DECLARE_PROPERTY(ColorProperty, Color)
/// Node positions (and edge bends, unused here).
NRV_DECLARE_PROPERTY(LayoutProperty, Coord)
NRV_DECLARE_PROPERTY(IntegerVectorProperty, std::vector<int>)
NRV_DECLARE_PROPERTY(StringVectorProperty, std::vector<std::string>)

#undef NRV_DECLARE_PROPERTY

}  // namespace nrv
