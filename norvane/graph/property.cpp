// Property storage and the concrete property kinds.
#include "norvane/graph/property.h"

#include "norvane/graph/graph.h"

namespace nrv {

PropertyInterface::~PropertyInterface() = default;

// A property made without a graph has no ids, so its bound is 0.
template <class T>
unsigned TypedProperty<T>::nodeBound() const {
  return getGraph() ? getGraph()->nodeIdBound() : 0;
}

template <class T>
unsigned TypedProperty<T>::edgeBound() const {
  return getGraph() ? getGraph()->edgeIdBound() : 0;
}

template <class T>
unsigned TypedProperty<T>::numberOfNonDefaultValuatedNodes() const {
  const Graph* g = getGraph();
  unsigned count = 0;
  // Both tests are needed: a stored id may be dead, and a stored value may equal the default.
  nodeValues_.forEach(nodeDefault_, [&](unsigned id, const T& v) {
    if (g->isElement(node(id)) && !(v == nodeDefault_)) ++count;
  });
  return count;
}

template <class T>
unsigned TypedProperty<T>::numberOfNonDefaultValuatedEdges() const {
  const Graph* g = getGraph();
  unsigned count = 0;
  edgeValues_.forEach(edgeDefault_, [&](unsigned id, const T& v) {
    if (g->isElement(edge(id)) && !(v == edgeDefault_)) ++count;
  });
  return count;
}

// Explicitly instantiates each value type and defines the kind's getTypename(). It has to follow
// the template members above, whose bodies other units cannot see: the header only declares these
// instantiations extern.
#define NRV_DEFINE_PROPERTY(Name, Type, TypeName) \
  template class TypedProperty<Type>;             \
  std::string Name::getTypename() const { return kTypeName; }
NRV_PROPERTY_KINDS(NRV_DEFINE_PROPERTY)
#undef NRV_DEFINE_PROPERTY

}  // namespace nrv
