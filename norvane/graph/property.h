// Typed node and edge properties: values by id, sparse or dense (see valuestore.h), with the
// default held once.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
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
  /// The kind's name in files: "string", "int", ... (see NRV_PROPERTY_KINDS).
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
  /// Takes the value over, for values built only to be stored.
  void setNodeValue(node n, T&& v) {
    nodeValues_.set(n.id, std::move(v), nodeDefault_, nodeBound());
  }
  void setEdgeValue(edge e, T&& v) {
    edgeValues_.set(e.id, std::move(v), edgeDefault_, edgeBound());
  }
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

// Every kind of property, once: its class, value type and the type name files use. Visitors,
// readers and writers follow from this list (see PropertyKinds), so a new kind is one line here;
// the compiler then asks for its text conversions and the formats' value forms.
#define NRV_PROPERTY_KINDS(X)                              \
  X(StringProperty, std::string, "string")                 \
  X(IntegerProperty, int, "int")                           \
  X(DoubleProperty, double, "double")                      \
  X(BooleanProperty, bool, "bool")                         \
  X(ColorProperty, Color, "color")                         \
  X(LayoutProperty, Coord, "layout")                       \
  X(IntegerVectorProperty, std::vector<int>, "int vector") \
  X(StringVectorProperty, std::vector<std::string>, "string vector")

// Instantiated once, in the host library, so that properties a plug-in creates use the host's
// code and outlive the plug-in.
#define NRV_EXTERN_PROPERTY(Name, Type, TypeName) extern template class TypedProperty<Type>;
NRV_PROPERTY_KINDS(NRV_EXTERN_PROPERTY)
#undef NRV_EXTERN_PROPERTY

// StringProperty: text values, stored as the bytes given. IntegerProperty: 32-bit integers.
// LayoutProperty: node positions (and edge bends, unused here).
#define NRV_DECLARE_PROPERTY(Name, Type, TypeName)                                                \
  class Name final : public TypedProperty<Type> {                                                 \
   public:                                                                                        \
    static constexpr const char* kTypeName = TypeName;                                            \
    explicit Name(Graph* graph, std::string name = "") : TypedProperty(graph, std::move(name)) {} \
    std::string getTypename() const override;                                                     \
  };
NRV_PROPERTY_KINDS(NRV_DECLARE_PROPERTY)
#undef NRV_DECLARE_PROPERTY

template <class... Kinds>
struct PropertyKindList {};

namespace detail {
template <class Void, class... Kinds>
struct DropFirst {
  using type = PropertyKindList<Kinds...>;
};
}  // namespace detail

/// The property classes, in the order of NRV_PROPERTY_KINDS.
#define NRV_PROPERTY_CLASS(Name, Type, TypeName) , Name
using PropertyKinds = detail::DropFirst<void NRV_PROPERTY_KINDS(NRV_PROPERTY_CLASS)>::type;
#undef NRV_PROPERTY_CLASS

/// Calls `f(p)` with `p` cast to its concrete class (a pointer, const when `p` is); returns
/// false when `p` is null.
template <class Base, class F, class... Kinds>
bool visitPropertyKinds(Base* p, F&& f, PropertyKindList<Kinds...>) {
  bool found = false;
  auto tryOne = [&](auto* cast) {
    if (!found && cast != nullptr) {
      found = true;
      f(cast);
    }
  };
  (tryOne(dynamic_cast<std::conditional_t<std::is_const_v<Base>, const Kinds, Kinds>*>(p)), ...);
  return found;
}
template <class Base, class F>
bool visitPropertyKind(Base* p, F&& f) {
  return visitPropertyKinds(p, std::forward<F>(f), PropertyKinds());
}

/// Calls `f(static_cast<Kind*>(nullptr))` for the kind whose type name is `typeName`; false
/// when no kind has that name.
template <class F, class... Kinds>
bool withPropertyKindNamedIn(const std::string& typeName, F&& f, PropertyKindList<Kinds...>) {
  bool found = false;
  auto tryOne = [&](auto* tag) {
    using Kind = std::remove_pointer_t<decltype(tag)>;
    if (!found && typeName == Kind::kTypeName) {
      found = true;
      f(tag);
    }
  };
  (tryOne(static_cast<Kinds*>(nullptr)), ...);
  return found;
}
template <class F>
bool withPropertyKindNamed(const std::string& typeName, F&& f) {
  return withPropertyKindNamedIn(typeName, std::forward<F>(f), PropertyKinds());
}

}  // namespace nrv
