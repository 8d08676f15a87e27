// The GraphML writer; elements are escaped by pugixml and streamed one at a time.
#include <ostream>
#include <pugixml.hpp>
#include <type_traits>

#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/io/visit.h"
#include "norvane/io/xmlvalues.h"

namespace nrv {
namespace {

using namespace io;

// GraphML's type for a value type; compound values travel as JSON text.
template <class T>
const char* graphmlType(const T&) {
  return "string";
}
const char* graphmlType(int) { return "int"; }
const char* graphmlType(double) { return "double"; }
const char* graphmlType(bool) { return "boolean"; }

enum Side { NodeSide = 0, EdgeSide = 1 };
const char* const kDomain[] = {"node", "edge"};

// Whether a property belongs to a side: some element of it has a value of its own, or the side's
// default is not the type's. A property of neither is declared for nodes, so that it reads back.
template <class TP>
bool onSide(const TP& tp, Side side) {
  using V = typename TP::value_type;
  if (side == NodeSide)
    return tp.numberOfNonDefaultValuatedNodes() > 0 || !(tp.getNodeDefaultValue() == V{});
  return tp.numberOfNonDefaultValuatedEdges() > 0 || !(tp.getEdgeDefaultValue() == V{});
}

void appendData(pugi::xml_node parent, const std::string& key, const std::string& text) {
  pugi::xml_node d = parent.append_child("data");
  d.append_attribute("key") = key.c_str();
  d.text() = text.c_str();
}

// The keys of one file: each property's key per side it belongs to (empty for the other side),
// and the separate colour and position numbers that other tools read.
class Keys {
 public:
  Keys(const Graph& g, ElementWriter& w) : w_(w) {
    for (const std::string& name : g.getPropertyNames()) {
      const PropertyInterface* p = g.getProperty(name);
      if (isViewColor(p)) {
        color = static_cast<const ColorProperty*>(p);
      } else if (isViewLayout(p)) {
        layout = static_cast<const LayoutProperty*>(p);
      } else {
        columns.push_back(propertyKeys(p));
      }
    }
    // Names already taken by properties keep their property.
    const char* rgb[] = {"r", "g", "b"};
    if (color)
      for (Side side : {NodeSide, EdgeSide})
        for (int k = 0; k < 3; ++k) {
          if (g.existProperty(rgb[k])) continue;
          Color d = side == NodeSide ? color->getNodeDefaultValue() : color->getEdgeDefaultValue();
          const unsigned char comp[] = {d.r, d.g, d.b};
          rgbKeys[side][k] = declare(side, rgb[k], "int", std::to_string(comp[k]), false);
        }
    const char* xyz[] = {"x", "y", "z"};
    if (layout)
      for (int k = 0; k < 3; ++k) {
        if (g.existProperty(xyz[k])) continue;
        Coord d = layout->getNodeDefaultValue();
        const float comp[] = {d.x, d.y, d.z};
        xyzKeys[k] = declare(NodeSide, xyz[k], "double", realText(comp[k]), false);
      }
  }

  std::vector<Column> columns;
  const ColorProperty* color = nullptr;
  const LayoutProperty* layout = nullptr;
  std::string rgbKeys[2][3], xyzKeys[3];

 private:
  Column propertyKeys(const PropertyInterface* p) {
    Column c{p, "", ""};
    io::visitProperty(p, [&](const auto& tp) {
      const char* type = graphmlType(tp.getNodeDefaultValue());
      const bool text =
          std::is_same_v<typename std::decay_t<decltype(tp)>::value_type, std::string>;
      const bool nodes = onSide(tp, NodeSide), edges = onSide(tp, EdgeSide);
      if (nodes || !edges)
        c.nodeKey = declare(NodeSide, p->getName(), type, xmlValue(tp.getNodeDefaultValue()), text);
      if (edges)
        c.edgeKey = declare(EdgeSide, p->getName(), type, xmlValue(tp.getEdgeDefaultValue()), text);
    });
    return c;
  }

  // A text key always states its default, even an empty one, so that readers give "" rather
  // than nothing to elements without a value.
  std::string declare(Side side, const std::string& name, const char* type, const std::string& def,
                      bool text) {
    std::string id = "d" + std::to_string(count_++);
    pugi::xml_node k = w_.start("key");
    k.append_attribute("id") = id.c_str();
    k.append_attribute("for") = kDomain[side];
    k.append_attribute("attr.name") = io::xmlText(name).c_str();
    k.append_attribute("attr.type") = type;
    if (text || !def.empty()) k.append_child("default").text() = def.c_str();
    w_.flush(1);
    return id;
  }

  ElementWriter& w_;
  unsigned count_ = 0;
};

template <class Element>
void propertyData(const Column& c, Element e, pugi::xml_node parent) {
  constexpr bool isNode = std::is_same_v<Element, node>;
  const std::string& key = isNode ? c.nodeKey : c.edgeKey;
  if (key.empty()) return;
  bool def = isNode ? c.p->nodeValueIsDefault(node(e.id)) : c.p->edgeValueIsDefault(edge(e.id));
  if (def) return;
  io::visitProperty(c.p, [&](const auto& tp) {
    if constexpr (isNode)
      appendData(parent, key, xmlValue(tp.getNodeValue(e)));
    else
      appendData(parent, key, xmlValue(tp.getEdgeValue(e)));
  });
}

void colorData(const std::string (&keys)[3], const Color& v, pugi::xml_node parent) {
  const unsigned char comp[] = {v.r, v.g, v.b};
  for (int k = 0; k < 3; ++k)
    if (!keys[k].empty()) appendData(parent, keys[k], std::to_string(comp[k]));
}

void layoutData(const std::string (&keys)[3], const Coord& v, pugi::xml_node parent) {
  const float comp[] = {v.x, v.y, v.z};
  for (int k = 0; k < 3; ++k)
    if (!keys[k].empty()) appendData(parent, keys[k], realText(comp[k]));
}

}  // namespace

void writeGraphML(const Graph& g, std::ostream& out, const DrawingView&) {
  ElementWriter w(out);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
         "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n";
  const Keys keys(g, w);
  out << "  <graph id=\"G\" edgedefault=\"" << (g.isDirected() ? "directed" : "undirected")
      << "\">\n";
  for (node n : g.nodes()) {
    pugi::xml_node x = w.start("node");
    x.append_attribute("id") = ("n" + std::to_string(n.id)).c_str();
    for (const Column& c : keys.columns) propertyData(c, n, x);
    if (keys.color && !keys.color->nodeValueIsDefault(n))
      colorData(keys.rgbKeys[NodeSide], keys.color->getNodeValue(n), x);
    if (keys.layout && !keys.layout->nodeValueIsDefault(n))
      layoutData(keys.xyzKeys, keys.layout->getNodeValue(n), x);
    w.flush(2);
  }
  for (edge e : g.edges()) {
    pugi::xml_node x = w.start("edge");
    x.append_attribute("id") = ("e" + std::to_string(e.id)).c_str();
    x.append_attribute("source") = ("n" + std::to_string(g.source(e).id)).c_str();
    x.append_attribute("target") = ("n" + std::to_string(g.target(e).id)).c_str();
    for (const Column& c : keys.columns) propertyData(c, e, x);
    if (keys.color && !keys.color->edgeValueIsDefault(e))
      colorData(keys.rgbKeys[EdgeSide], keys.color->getEdgeValue(e), x);
    w.flush(2);
  }
  out << "  </graph>\n</graphml>\n";
}

}  // namespace nrv
