// Property storage and the concrete property kinds.
#include "norvane/graph/property.h"

#include "norvane/graph/graph.h"

namespace nrv {

PropertyInterface::~PropertyInterface() = default;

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

template class TypedProperty<std::string>;
template class TypedProperty<int>;
template class TypedProperty<double>;
template class TypedProperty<bool>;
template class TypedProperty<Color>;
template class TypedProperty<Coord>;
template class TypedProperty<std::vector<int>>;
template class TypedProperty<std::vector<std::string>>;

std::string StringProperty::getTypename() const { return "string"; }
std::string IntegerProperty::getTypename() const { return "int"; }
std::string DoubleProperty::getTypename() const { return "double"; }
std::string BooleanProperty::getTypename() const { return "bool"; }
std::string ColorProperty::getTypename() const { return "color"; }
std::string LayoutProperty::getTypename() const { return "layout"; }
std::string IntegerVectorProperty::getTypename() const { return "int vector"; }
std::string StringVectorProperty::getTypename() const { return "string vector"; }

}  // namespace nrv
