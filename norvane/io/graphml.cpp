// The GraphML writer; elements are escaped by pugixml and streamed one at a time.
#include <ostream>
#include <pugixml.hpp>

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

template <class Element>
void elementData(const PropertyInterface* p, Element e, bool isNode, pugi::xml_node parent,
                 const std::string& key) {
  bool def = isNode ? p->nodeValueIsDefault(node(e.id)) : p->edgeValueIsDefault(edge(e.id));
  if (def) return;
  io::visitProperty(p, [&](const auto& tp) {
    const auto& v = isNode ? tp.getNodeValue(node(e.id)) : tp.getEdgeValue(edge(e.id));
    pugi::xml_node d = parent.append_child("data");
    d.append_attribute("key") = key.c_str();
    d.text() = xmlValue(v).c_str();
  });
}

}  // namespace

void writeGraphML(const Graph& g, std::ostream& out, const DrawingView&) {
  ElementWriter w(out);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
         "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n";
  std::vector<Column> columns;
  const ColorProperty* color = nullptr;
  const LayoutProperty* layout = nullptr;
  unsigned keyCount = 0;
  auto key = [&](const char* forWhat, const std::string& name, const char* type,
                 const std::string& def) {
    std::string id = "d" + std::to_string(keyCount++);
    pugi::xml_node k = w.start("key");
    k.append_attribute("id") = id.c_str();
    k.append_attribute("for") = forWhat;
    k.append_attribute("attr.name") = io::xmlText(name).c_str();
    k.append_attribute("attr.type") = type;
    // An empty default stays implicit: readers take an empty <default/> for a missing text.
    if (!def.empty()) k.append_child("default").text() = def.c_str();
    w.flush(1);
    return id;
  };
  for (const std::string& name : g.getPropertyNames()) {
    const PropertyInterface* p = g.getProperty(name);
    if (isViewColor(p)) {
      color = static_cast<const ColorProperty*>(p);
      continue;
    }
    if (isViewLayout(p)) {
      layout = static_cast<const LayoutProperty*>(p);
      continue;
    }
    Column c{p, "", ""};
    io::visitProperty(p, [&](const auto& tp) {
      const char* type = graphmlType(tp.getNodeDefaultValue());
      c.nodeKey = key("node", name, type, xmlValue(tp.getNodeDefaultValue()));
      c.edgeKey = key("edge", name, type, xmlValue(tp.getEdgeDefaultValue()));
    });
    columns.push_back(c);
  }
  // Colours and positions as the separate numbers that other tools read; names already taken
  // by properties keep their property.
  std::string rgbKeys[2][3], xyzKeys[3];
  const char* rgb[] = {"r", "g", "b"};
  const char* xyz[] = {"x", "y", "z"};
  if (color)
    for (int side = 0; side < 2; ++side)
      for (int k = 0; k < 3; ++k) {
        if (g.existProperty(rgb[k])) continue;
        Color d = side == 0 ? color->getNodeDefaultValue() : color->getEdgeDefaultValue();
        unsigned char comp[] = {d.r, d.g, d.b};
        rgbKeys[side][k] = key(side == 0 ? "node" : "edge", rgb[k], "int", std::to_string(comp[k]));
      }
  if (layout)
    for (int k = 0; k < 3; ++k) {
      if (g.existProperty(xyz[k])) continue;
      Coord d = layout->getNodeDefaultValue();
      float comp[] = {d.x, d.y, d.z};
      xyzKeys[k] = key("node", xyz[k], "double", realText(comp[k]));
    }

  out << "  <graph id=\"G\" edgedefault=\"" << (g.isDirected() ? "directed" : "undirected")
      << "\">\n";
  for (node n : g.nodes()) {
    pugi::xml_node x = w.start("node");
    x.append_attribute("id") = ("n" + std::to_string(n.id)).c_str();
    for (const Column& c : columns) elementData(c.p, n, true, x, c.nodeKey);
    if (color && !color->nodeValueIsDefault(n)) {
      Color v = color->getNodeValue(n);
      unsigned char comp[] = {v.r, v.g, v.b};
      for (int k = 0; k < 3; ++k)
        if (!rgbKeys[0][k].empty()) {
          pugi::xml_node d = x.append_child("data");
          d.append_attribute("key") = rgbKeys[0][k].c_str();
          d.text() = std::to_string(comp[k]).c_str();
        }
    }
    if (layout && !layout->nodeValueIsDefault(n)) {
      Coord v = layout->getNodeValue(n);
      float comp[] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k)
        if (!xyzKeys[k].empty()) {
          pugi::xml_node d = x.append_child("data");
          d.append_attribute("key") = xyzKeys[k].c_str();
          d.text() = realText(comp[k]).c_str();
        }
    }
    w.flush(2);
  }
  for (edge e : g.edges()) {
    pugi::xml_node x = w.start("edge");
    x.append_attribute("id") = ("e" + std::to_string(e.id)).c_str();
    x.append_attribute("source") = ("n" + std::to_string(g.source(e).id)).c_str();
    x.append_attribute("target") = ("n" + std::to_string(g.target(e).id)).c_str();
    for (const Column& c : columns) elementData(c.p, e, false, x, c.edgeKey);
    if (color && !color->edgeValueIsDefault(e)) {
      Color v = color->getEdgeValue(e);
      unsigned char comp[] = {v.r, v.g, v.b};
      for (int k = 0; k < 3; ++k)
        if (!rgbKeys[1][k].empty()) {
          pugi::xml_node d = x.append_child("data");
          d.append_attribute("key") = rgbKeys[1][k].c_str();
          d.text() = std::to_string(comp[k]).c_str();
        }
    }
    w.flush(2);
  }
  out << "  </graph>\n</graphml>\n";
}

}  // namespace nrv
