// The GEXF writer, 1.2 unless the graph needs 1.3; elements are escaped by pugixml and streamed
// one at a time.
#include <ostream>
#include <pugixml.hpp>

#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/io/drawingview.h"
#include "norvane/io/export.h"
#include "norvane/io/numbertext.h"
#include "norvane/io/visit.h"
#include "norvane/io/xmlvalues.h"

namespace nrv {
namespace {

using namespace io;

// GEXF's type for a value type; other compound values travel as JSON text.
template <class T>
const char* gexfType(const T&) {
  return "string";
}
const char* gexfType(int) { return "integer"; }
const char* gexfType(double) { return "double"; }
const char* gexfType(bool) { return "boolean"; }
const char* gexfType(const std::vector<int>&) { return "listinteger"; }
const char* gexfType(const std::vector<std::string>&) { return "liststring"; }

// GEXF shapes for the host's shape codes.
const char* gexfShape(int code) {
  switch (code) {
    case Square:
      return "square";
    case Triangle:
      return "triangle";
    case Diamond:
      return "diamond";
    default:
      return "disc";
  }
}

// The title is the property's name, but for an edge attribute that networkx, the usual reader
// of GEXF in scripts, takes as the edge's multigraph key and then fails on.
std::string gexfTitle(const std::string& name, bool isNode) {
  return !isNode && name == "key" ? "key_" : name;
}

// GEXF 1.2 (which Gephi and networkx 2 and 3 all read) lacks integer lists; 1.3 only for those.
bool needsGexf13(const Graph& g) {
  for (const std::string& name : g.getPropertyNames())
    if (dynamic_cast<const IntegerVectorProperty*>(g.getProperty(name)) != nullptr) return true;
  return false;
}

void vizColor(pugi::xml_node parent, const Color& c) {
  pugi::xml_node v = parent.append_child("viz:color");
  v.append_attribute("r") = c.r;
  v.append_attribute("g") = c.g;
  v.append_attribute("b") = c.b;
  v.append_attribute("a") = realText(c.a / 255.0).c_str();
}

template <class Element>
void attValues(const std::vector<Column>& columns, Element e, bool isNode, pugi::xml_node parent) {
  pugi::xml_node values;
  for (const Column& c : columns) {
    bool def = isNode ? c.p->nodeValueIsDefault(node(e.id)) : c.p->edgeValueIsDefault(edge(e.id));
    if (def) continue;
    if (!values) values = parent.append_child("attvalues");
    io::visitProperty(c.p, [&](const auto& tp) {
      const auto& v = isNode ? tp.getNodeValue(node(e.id)) : tp.getEdgeValue(edge(e.id));
      pugi::xml_node a = values.append_child("attvalue");
      a.append_attribute("for") = (isNode ? c.nodeKey : c.edgeKey).c_str();
      a.append_attribute("value") = xmlValue(v).c_str();
    });
  }
}

void writeHeader(const Graph& g, std::ostream& out) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (needsGexf13(g))
    out << "<gexf xmlns=\"http://gexf.net/1.3\" xmlns:viz=\"http://gexf.net/1.3/viz\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://gexf.net/1.3 http://gexf.net/1.3/gexf.xsd\" "
           "version=\"1.3\">\n";
  else
    // The draft's own namespace, with "www.", as its schema declares it and readers match it.
    out << "<gexf xmlns=\"http://www.gexf.net/1.2draft\" "
           "xmlns:viz=\"http://www.gexf.net/1.2draft/viz\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.gexf.net/1.2draft "
           "http://www.gexf.net/1.2draft/gexf.xsd\" version=\"1.2\">\n";
  out << "  <graph mode=\"static\" defaultedgetype=\""
      << (g.isDirected() ? "directed" : "undirected") << "\">\n";
}

// Every property but the colours and positions, which GEXF's viz elements carry, with ids of
// our own, so that no name can clash with what readers make of ids.
std::vector<Column> attributeColumns(const Graph& g, const PropertyInterface* color,
                                     const PropertyInterface* layout) {
  std::vector<Column> columns;
  for (const std::string& name : g.getPropertyNames()) {
    const PropertyInterface* p = g.getProperty(name);
    if (p == color || p == layout) continue;
    unsigned id = static_cast<unsigned>(columns.size());
    columns.push_back({p, "a" + std::to_string(id), "a" + std::to_string(id)});
  }
  return columns;
}

void writeAttributes(const std::vector<Column>& columns, ElementWriter& w, std::ostream& out) {
  for (int side = 0; side < 2; ++side) {
    out << "    <attributes class=\"" << (side == 0 ? "node" : "edge") << "\">\n";
    for (const Column& c : columns) {
      pugi::xml_node a = w.start("attribute");
      a.append_attribute("id") = (side == 0 ? c.nodeKey : c.edgeKey).c_str();
      a.append_attribute("title") = io::xmlText(gexfTitle(c.p->getName(), side == 0)).c_str();
      io::visitProperty(c.p, [&](const auto& tp) {
        a.append_attribute("type") = gexfType(tp.getNodeDefaultValue());
        std::string def = xmlValue(side == 0 ? tp.getNodeDefaultValue() : tp.getEdgeDefaultValue());
        if (!def.empty()) a.append_child("default").text() = def.c_str();
      });
      w.flush(3);
    }
    out << "    </attributes>\n";
  }
}

// The view properties that GEXF's viz elements carry; any may be missing.
struct Viz {
  explicit Viz(const Graph& g)
      : color(findProperty<ColorProperty>(g, "viewColor")),
        layout(findProperty<LayoutProperty>(g, "viewLayout")),
        label(findProperty<StringProperty>(g, "viewLabel")),
        shape(findProperty<IntegerProperty>(g, "viewShape")) {}
  const ColorProperty* color;
  const LayoutProperty* layout;
  const StringProperty* label;
  const IntegerProperty* shape;
};

void writeNodes(const Graph& g, const DrawingView& view, const Viz& viz,
                const std::vector<Column>& columns, ElementWriter& w, std::ostream& out) {
  out << "    <nodes>\n";
  for (node n : g.nodes()) {
    pugi::xml_node x = w.start("node");
    x.append_attribute("id") = n.id;
    std::string text = viz.label ? io::xmlText(viz.label->getNodeValue(n)) : std::to_string(n.id);
    x.append_attribute("label") = text.c_str();
    attValues(columns, n, true, x);
    if (viz.color) vizColor(x, viz.color->getNodeValue(n));
    if (viz.layout) {
      Coord c = viz.layout->getNodeValue(n);
      pugi::xml_node v = x.append_child("viz:position");
      v.append_attribute("x") = realText(c.x).c_str();
      v.append_attribute("y") = realText(c.y).c_str();
      v.append_attribute("z") = realText(c.z).c_str();
    }
    // Gephi's sizes; the properties stay attributes as well.
    if (!view.sizes.empty())
      x.append_child("viz:size").append_attribute("value") = realText(view.sizes[n.id]).c_str();
    if (viz.shape)
      x.append_child("viz:shape").append_attribute("value") = gexfShape(viz.shape->getNodeValue(n));
    w.flush(3);
  }
  out << "    </nodes>\n";
}

void writeEdges(const Graph& g, const Viz& viz, const std::vector<Column>& columns,
                ElementWriter& w, std::ostream& out) {
  // Gephi's edge weights; the properties stay attributes as well.
  const bool weighted = hasEdgeWeights(g);
  const std::vector<double> weight = edgeWeights(g);
  out << "    <edges>\n";
  for (edge e : g.edges()) {
    pugi::xml_node x = w.start("edge");
    x.append_attribute("id") = e.id;
    x.append_attribute("source") = g.source(e).id;
    x.append_attribute("target") = g.target(e).id;
    if (weighted) x.append_attribute("weight") = weightText(weight[e.id]).c_str();
    attValues(columns, e, false, x);
    if (viz.color) vizColor(x, viz.color->getEdgeValue(e));
    w.flush(3);
  }
  out << "    </edges>\n";
}

}  // namespace

void writeGexf(const Graph& g, std::ostream& out, const DrawingView& view) {
  ElementWriter w(out);
  writeHeader(g, out);
  const Viz viz(g);
  const std::vector<Column> columns = attributeColumns(g, viz.color, viz.layout);
  writeAttributes(columns, w, out);
  writeNodes(g, view, viz, columns, w, out);
  writeEdges(g, viz, columns, w, out);
  out << "  </graph>\n</gexf>\n";
}

}  // namespace nrv
