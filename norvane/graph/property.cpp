// Property storage and the concrete property kinds.
#include "norvane/graph/property.h"

#include "norvane/graph/graph.h"

namespace nrv {

PropertyInterface::~PropertyInterface() = default;

template <class T>
void TypedProperty<T>::set(std::vector<Box>& values, unsigned id, const T& v, const T& def) {
  if (id >= values.size()) {
    if (v == def) return;
    // Growing to the graph's bound at once keeps later writes free of reallocation.
    const Graph* g = getGraph();
    unsigned bound = &values == &nodeValues_ ? g->nodeIdBound() : g->edgeIdBound();
    values.resize(std::max<size_t>(id + 1, bound), Box{def});
  }
  values[id].v = v;
}

template <class T>
unsigned TypedProperty<T>::numberOfNonDefaultValuatedNodes() const {
  const Graph* g = getGraph();
  unsigned count = 0;
  for (unsigned i = 0; i < nodeValues_.size(); ++i)
    if (g->isElement(node(i)) && !(nodeValues_[i].v == nodeDefault_)) ++count;
  return count;
}

template <class T>
unsigned TypedProperty<T>::numberOfNonDefaultValuatedEdges() const {
  const Graph* g = getGraph();
  unsigned count = 0;
  for (unsigned i = 0; i < edgeValues_.size(); ++i)
    if (g->isElement(edge(i)) && !(edgeValues_[i].v == edgeDefault_)) ++count;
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
