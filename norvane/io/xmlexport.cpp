// GraphML and GEXF writers; elements are escaped by pugixml and streamed one at a time.
#include <cstdio>
#include <ostream>
#include <pugixml.hpp>

#include "norvane/graph/graph.h"
#include "norvane/io/export.h"
#include "norvane/io/utf8.h"
#include "norvane/io/visit.h"

namespace nrv {
namespace {

// Writes a graph as GraphML, GEXF or DOT text. The XML writers print the outer tags by hand and
// build each inner element in ElementWriter's scratch document, so memory follows one element and
// not the whole graph. They first declare the properties and keep the declared ids in Column
// records, which nodeData and attValues then use to label the values of nodes and edges. Values
// equal to the property's default are left out there, since the declaration covers them. The
// xmlValue overloads give defaults and values the same text form. DOT needs no tree and goes
// straight to the stream.
std::string jsonList(const std::vector<int>& v) {
  std::string out = "[";
  for (size_t k = 0; k < v.size(); ++k) out += (k ? ", " : "") + std::to_string(v[k]);
  return out + "]";
}
std::string jsonList(const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t k = 0; k < v.size(); ++k) out += (k ? ", " : "") + io::jsonQuote(v[k]);
  return out + "]";
}
// Nine significant digits bring a float back exactly, while a double may be rounded: the float
// nearest 0.1 prints as 0.100000001.
std::string real(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// A value in the text form of the XML formats; lists and compound values as JSON text.
std::string xmlValue(const std::string& v) { return io::xmlText(v); }
std::string xmlValue(int v) { return std::to_string(v); }
std::string xmlValue(double v) { return real(v); }
// A string literal passed to xmlValue would land here, because pointer to bool is a standard
// conversion and beats std::string; pass a std::string.
std::string xmlValue(bool v) { return v ? "true" : "false"; }
std::string xmlValue(const Color& c) { return jsonList(std::vector<int>{c.r, c.g, c.b, c.a}); }
std::string xmlValue(const Coord& c) {
  return "[" + real(c.x) + ", " + real(c.y) + ", " + real(c.z) + "]";
}
std::string xmlValue(const std::vector<int>& v) { return jsonList(v); }
std::string xmlValue(const std::vector<std::string>& v) { return io::xmlText(jsonList(v)); }

// GraphML has no list types, so vectors, colours and coordinates are declared as strings and carry
// their JSON text.
const char* graphmlType(const PropertyInterface& p) {
  const std::string t = p.getTypename();
  if (t == "int") return "int";
  if (t == "double") return "double";
  if (t == "bool") return "boolean";
  return "string";
}
const char* gexfType(const PropertyInterface& p) {
  const std::string t = p.getTypename();
  if (t == "int") return "integer";
  if (t == "double") return "double";
  if (t == "bool") return "boolean";
  if (t == "int vector") return "listinteger";
  if (t == "string vector") return "liststring";
  return "string";
}

// Prints one element built in a scratch document, then drops it.
class ElementWriter {
 public:
  explicit ElementWriter(std::ostream& out) : out_(out) {}
  // The returned node lives in doc_ and dies at the next start(), so an element must be filled and
  // flushed before another is begun.
  pugi::xml_node start(const char* name) {
    doc_.reset();
    return doc_.append_child(name);
  }
  // `depth` counts two-space indents and should match the hand-written tags around the element.
  void flush(unsigned depth) {
    doc_.first_child().print(out_, "  ", pugi::format_indent, pugi::encoding_utf8, depth);
  }

 private:
  std::ostream& out_;
  pugi::xml_document doc_;
};

// A property with the key ids it got in one file.
struct Column {
  const PropertyInterface* p;
  // GraphML gives the two sides different ids; GEXF puts the same number in both.
  std::string nodeKey, edgeKey;
};

// Name and type must both match: a text property called "viewColor" stays an ordinary column, and
// the static_cast in writeGraphML relies on this test.
bool isViewColor(const PropertyInterface* p) {
  return p->getName() == "viewColor" && dynamic_cast<const ColorProperty*>(p);
}
bool isViewLayout(const PropertyInterface* p) {
  return p->getName() == "viewLayout" && dynamic_cast<const LayoutProperty*>(p);
}

template <class Element>
void nodeData(const PropertyInterface* p, Element e, bool isNode, pugi::xml_node parent,
              const std::string& key) {
  // Only the id of `e` is used, rebuilt as node or edge, because both branches must compile for
  // either Element.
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

// Works in the order the format needs: keys first, then the nodes, then the edges that name them.
// Colour and layout are held back from the columns and get keys of their own after the others.
void writeGraphML(const Graph& g, std::ostream& out) {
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
  // Prints one key at once and returns its id. The counter runs over node and edge keys alike, so
  // the ids d0, d1, d2 stay unique in the file.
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
    // A property needs two keys, as its node and edge defaults may differ; the first column gets
    // d0 for nodes and d1 for edges.
    io::visitProperty(p, [&](const auto& tp) {
      c.nodeKey = key("node", name, graphmlType(*p), xmlValue(tp.getNodeDefaultValue()));
      c.edgeKey = key("edge", name, graphmlType(*p), xmlValue(tp.getEdgeDefaultValue()));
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
        // Tested for each component: with a property named "r", that key is left out while "g" and
        // "b" are still declared.
        if (g.existProperty(rgb[k])) continue;
        Color d = side == 0 ? color->getNodeDefaultValue() : color->getEdgeDefaultValue();
        unsigned char comp[] = {d.r, d.g, d.b};
        // to_string() promotes the unsigned char to int, so 255 becomes "255" and not a single
        // character. Alpha gets no key.
        rgbKeys[side][k] = key(side == 0 ? "node" : "edge", rgb[k], "int", std::to_string(comp[k]));
      }
  if (layout)
    for (int k = 0; k < 3; ++k) {
      if (g.existProperty(xyz[k])) continue;
      Coord d = layout->getNodeDefaultValue();
      float comp[] = {d.x, d.y, d.z};
      xyzKeys[k] = key("node", xyz[k], "double", real(comp[k]));
    }

  out << "  <graph id=\"G\" edgedefault=\"directed\">\n";
  for (node n : g.nodes()) {
    pugi::xml_node x = w.start("node");
    // The prefixes keep node 5 ("n5") and edge 5 ("e5") apart, since XML ids share one space.
    x.append_attribute("id") = ("n" + std::to_string(n.id)).c_str();
    for (const Column& c : columns) nodeData(c.p, n, true, x, c.nodeKey);
    // A node with the default colour writes nothing, because the keys above carry the default
    // components.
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
    // The test is on the whole position: if one coordinate differs from the default, the other two
    // are written as well.
    if (layout && !layout->nodeValueIsDefault(n)) {
      Coord v = layout->getNodeValue(n);
      float comp[] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k)
        if (!xyzKeys[k].empty()) {
          pugi::xml_node d = x.append_child("data");
          d.append_attribute("key") = xyzKeys[k].c_str();
          d.text() = real(comp[k]).c_str();
        }
    }
    w.flush(2);
  }
  for (edge e : g.edges()) {
    pugi::xml_node x = w.start("edge");
    x.append_attribute("id") = ("e" + std::to_string(e.id)).c_str();
    x.append_attribute("source") = ("n" + std::to_string(g.source(e).id)).c_str();
    x.append_attribute("target") = ("n" + std::to_string(g.target(e).id)).c_str();
    // The same columns serve edges, this time through the edge key, whose default may differ from
    // the node's.
    for (const Column& c : columns) nodeData(c.p, e, false, x, c.edgeKey);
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

namespace {

// GEXF shapes for the host's shape codes.
const char* gexfShape(int code) {
  switch (code) {
    case 0:
      return "square";
    case 1:
      return "triangle";
    case 2:
      return "diamond";
    default:
      return "disc";
  }
}

void vizColor(pugi::xml_node parent, const Color& c) {
  pugi::xml_node v = parent.append_child("viz:color");
  // The components promote to int and are written as numbers from 0 to 255.
  v.append_attribute("r") = c.r;
  v.append_attribute("g") = c.g;
  v.append_attribute("b") = c.b;
  // Alpha is scaled to the range 0 to 1, so 128 becomes 0.501960784.
  v.append_attribute("a") = real(c.a / 255.0).c_str();
}

template <class Element>
void attValues(const std::vector<Column>& columns, Element e, bool isNode, pugi::xml_node parent) {
  // Stays a null handle until the first value that is not a default, so an element with defaults
  // alone gets no empty <attvalues>.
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

}  // namespace

// Declares the attributes of both classes before the nodes and edges that refer to them. Colour
// and position go into viz elements instead of attributes.
void writeGexf(const Graph& g, std::ostream& out) {
  ElementWriter w(out);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gexf xmlns=\"http://gexf.net/1.3\" xmlns:viz=\"http://gexf.net/1.3/viz\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://gexf.net/1.3 http://gexf.net/1.3/gexf.xsd\" "
         "version=\"1.3\">\n"
         "  <graph mode=\"static\" defaultedgetype=\"directed\">\n";
  // The four lookups give null when the property is absent or of another type, and the matching
  // output is then skipped or replaced by a plain fallback.
  const auto* color = dynamic_cast<const ColorProperty*>(g.getProperty("viewColor"));
  const auto* layout = dynamic_cast<const LayoutProperty*>(g.getProperty("viewLayout"));
  const auto* label = dynamic_cast<const StringProperty*>(g.getProperty("viewLabel"));
  const auto* shape = dynamic_cast<const IntegerProperty*>(g.getProperty("viewShape"));
  std::vector<Column> columns;
  for (const std::string& name : g.getPropertyNames()) {
    const PropertyInterface* p = g.getProperty(name);
    // viewLabel and viewShape are not skipped: they are written as attributes and also as the
    // label and the viz shape.
    if (p == color || p == layout) continue;
    // The id is the position in `columns`, so skipped properties leave no gap in the numbering.
    unsigned id = static_cast<unsigned>(columns.size());
    columns.push_back({p, std::to_string(id), std::to_string(id)});
  }
  for (int side = 0; side < 2; ++side) {
    // Tags written directly and flushed elements mix in the right order because print() hands over
    // its whole text before it returns.
    out << "    <attributes class=\"" << (side == 0 ? "node" : "edge") << "\">\n";
    for (const Column& c : columns) {
      pugi::xml_node a = w.start("attribute");
      // nodeKey serves the edge class too, as both ids are equal; GEXF keeps the two classes
      // apart.
      a.append_attribute("id") = c.nodeKey.c_str();
      a.append_attribute("title") = io::xmlText(c.p->getName()).c_str();
      a.append_attribute("type") = gexfType(*c.p);
      io::visitProperty(c.p, [&](const auto& tp) {
        std::string def = xmlValue(side == 0 ? tp.getNodeDefaultValue() : tp.getEdgeDefaultValue());
        // As in GraphML, an empty default is not written.
        if (!def.empty()) a.append_child("default").text() = def.c_str();
      });
      w.flush(3);
    }
    out << "    </attributes>\n";
  }
  out << "    <nodes>\n";
  for (node n : g.nodes()) {
    pugi::xml_node x = w.start("node");
    x.append_attribute("id") = n.id;
    std::string text = label ? io::xmlText(label->getNodeValue(n)) : std::to_string(n.id);
    x.append_attribute("label") = text.c_str();
    attValues(columns, n, true, x);
    // Default colours are written too: viewColor is no column, so the file declares no default for
    // a reader to fall back on.
    if (color) vizColor(x, color->getNodeValue(n));
    if (layout) {
      Coord c = layout->getNodeValue(n);
      pugi::xml_node v = x.append_child("viz:position");
      v.append_attribute("x") = real(c.x).c_str();
      v.append_attribute("y") = real(c.y).c_str();
      v.append_attribute("z") = real(c.z).c_str();
    }
    if (shape)
      x.append_child("viz:shape").append_attribute("value") = gexfShape(shape->getNodeValue(n));
    w.flush(3);
  }
  out << "    </nodes>\n    <edges>\n";
  for (edge e : g.edges()) {
    pugi::xml_node x = w.start("edge");
    x.append_attribute("id") = e.id;
    x.append_attribute("source") = g.source(e).id;
    x.append_attribute("target") = g.target(e).id;
    attValues(columns, e, false, x);
    if (color) vizColor(x, color->getEdgeValue(e));
    w.flush(3);
  }
  out << "    </edges>\n  </graph>\n</gexf>\n";
}

// Properties of the wrong type count as absent here too. A node line carries the attributes that
// exist, and an edge line at most a colour.
void writeDot(const Graph& g, std::ostream& out) {
  const auto* color = dynamic_cast<const ColorProperty*>(g.getProperty("viewColor"));
  const auto* layout = dynamic_cast<const LayoutProperty*>(g.getProperty("viewLayout"));
  const auto* label = dynamic_cast<const StringProperty*>(g.getProperty("viewLabel"));
  // Filled style is needed for the fillcolor values below to show.
  out << "digraph G {\n  node [style=filled];\n";
  // The quoted "#rrggbbaa" takes 11 characters and the final zero. The lambda returns this shared
  // buffer, so each result must be written before the next call overwrites it.
  char hex[16];
  auto colour = [&](const Color& c) {
    std::snprintf(hex, sizeof hex, "\"#%02x%02x%02x%02x\"", c.r, c.g, c.b, c.a);
    return hex;
  };
  for (node n : g.nodes()) {
    // Without a label the node's name, its id, is shown.
    const char* sep = " [";
    out << "  " << n.id;
    if (label) {
      out << sep << "label=" << io::dotQuote(label->getNodeValue(n));
      sep = ", ";
    }
    if (layout) {
      Coord c = layout->getNodeValue(n);
      // DOT gets the plane position alone; z is not written.
      out << sep << "pos=\"" << real(c.x) << "," << real(c.y) << "\"";
      sep = ", ";
    }
    if (color) {
      out << sep << "fillcolor=" << colour(color->getNodeValue(n));
      sep = ", ";
    }
    // `sep` starts with a comma only after an attribute was written, which tells whether a bracket
    // is open. Node 3 with just a position ends as 3 [pos="1,2"]; and without attributes as 3;
    out << (sep[0] == ',' ? "];\n" : ";\n");
  }
  for (edge e : g.edges()) {
    out << "  " << g.source(e).id << " -> " << g.target(e).id;
    if (color) out << " [color=" << colour(color->getEdgeValue(e)) << "]";
    out << ";\n";
  }
  out << "}\n";
}

}  // namespace nrv
