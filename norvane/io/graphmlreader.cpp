// Reading GraphML back: typed keys as properties, colour and position components as the view
// properties.
#include <array>
#include <istream>
#include <map>

#include "norvane/io/export.h"
#include "norvane/io/graphreaders.h"
#include "norvane/io/jsontext.h"
#include "norvane/io/xmlgraph.h"

namespace nrv {
namespace {

using io::XmlGraphDocument;

// The values are bits: a key for "all" is 3, so `side & Nodes` and `side & Edges` both hold.
// Key::side may also be 0, for neither.
enum Side { Nodes = 1, Edges = 2, Both = 3 };

// One <key>: a property, or one component of "viewColor" (r, g, b) or "viewLayout" (x, y, z).
struct Key {
  // Stays null for colour and position components and for keys of neither side, so it must not be
  // used before those cases are ruled out.
  PropertyInterface* property = nullptr;
  int side = 0;
  // An index from 0 to 2 within the triple, or -1 for a key that is no such component. At most one
  // of the two is set.
  int colorPart = -1, layoutPart = -1;
  std::string name;
};

template <class Kind>
PropertyInterface* propertyOfKind(Graph& g, const std::string& name) {
  return g.getProperty<Kind>(name);
}

// The property kind of a GraphML type; nullptr for one that is no value of ours.
PropertyInterface* propertyFor(Graph& g, const std::string& name, const std::string& type) {
  if (type == "int" || type == "long") return propertyOfKind<IntegerProperty>(g, name);
  if (type == "double" || type == "float") return propertyOfKind<DoubleProperty>(g, name);
  if (type == "boolean") return propertyOfKind<BooleanProperty>(g, name);
  // Also taken for a missing or unknown type, so null from this function means that the name
  // belongs to a property of another kind.
  return propertyOfKind<StringProperty>(g, name);
}

// Guards the component names: a key "r" of type string is not a colour and becomes an ordinary
// property.
bool isNumber(const std::string& type) {
  return type == "int" || type == "long" || type == "double" || type == "float";
}

// Ordinary values go straight into their properties while elements are walked. Colour and position
// components arrive as separate <data> entries, so they are gathered per element and written by
// views() at the end.
class GraphMLReader {
 public:
  GraphMLReader(const XmlGraphDocument& doc, Graph& g) : doc_(doc), g_(g) {}

  void read() {
    pugi::xml_node root = doc_.root();
    if (std::string(root.name()) != "graphml") doc_.fail(root, "expected a <graphml> document");
    // All keys are read before any element, because values() needs their kinds and a partly given
    // colour is completed from their defaults.
    for (pugi::xml_node k : root.children("key")) key(k);
    pugi::xml_node graph = root.child("graph");
    if (!graph) doc_.fail(root, "no <graph> in the document");
    // The attribute is required; a file without it was read as directed, and still is.
    const bool directed = direction(graph, "edgedefault", true);
    io::XmlGraphBuilder builder(doc_, g_);
    for (pugi::xml_node x : graph.children()) {
      const std::string kind = x.name();
      if (kind == "node") {
        builder.addNode(x, doc_.required(x, "id"));
      } else if (kind == "edge") {
        builder.addEdge(x, x.attribute("id").value(), doc_.required(x, "source"),
                        doc_.required(x, "target"), direction(x, "directed", directed));
      }
    }
    // The prefixes are those of the ids to keep: "n12" is node 12. Values can be set only after
    // this call, when the builder knows the graph ids.
    builder.build("n", "e", directed);
    for (const auto& n : builder.nodes()) values(n.first, n.second.id, Nodes);
    for (const auto& e : builder.edges()) values(e.first, e.second.id, Edges);
    views();
  }

 private:
  // The graph's "edgedefault" (directed, undirected) or an edge's "directed" (a boolean).
  bool direction(pugi::xml_node x, const char* attribute, bool fallback) const {
    pugi::xml_attribute a = x.attribute(attribute);
    if (!a) return fallback;
    const std::string v = a.value();
    // The element's name selects the vocabulary: <graph> takes the words directed and undirected,
    // an edge takes a boolean, where "1" and "0" count as well.
    const bool isDefault = x.name() == std::string("graph");
    if (v == (isDefault ? "directed" : "true") || (!isDefault && v == "1")) return true;
    if (v == (isDefault ? "undirected" : "false") || (!isDefault && v == "0")) return false;
    doc_.fail(x, "\"" + v + "\" is no value of \"" + attribute + "\" (" +
                     (isDefault ? "directed or undirected" : "true or false") + ")");
  }

  void key(pugi::xml_node k) {
    const std::string id = doc_.required(k, "id");
    const std::string domain = k.attribute("for").value();
    Key key;
    key.side = domain == "node" ? Nodes : domain == "edge" ? Edges : domain == "all" ? Both : 0;
    // The key is still stored, with side 0, so that <data> referring to it is skipped by values()
    // instead of failing as unknown.
    if (key.side == 0) {  // graph or port data
      keys_[id] = key;
      return;
    }
    key.name = k.attribute("attr.name") ? k.attribute("attr.name").value() : id;
    const std::string type = k.attribute("attr.type").value();
    const char* parts[] = {"r", "g", "b", "x", "y", "z"};
    // "y" is at index 4 and so becomes layoutPart 1. Keys for both sides stay ordinary properties,
    // and so do "x", "y" and "z" of edges, which have no position.
    for (int p = 0; p < 6; ++p)
      if (key.name == parts[p] && isNumber(type) && key.side != Both) {
        if (p < 3) key.colorPart = p;
        if (p >= 3 && key.side == Nodes) key.layoutPart = p - 3;
      }
    pugi::xml_node def = k.child("default");
    if (key.colorPart >= 0 || key.layoutPart >= 0) {
      // The default of a component changes the starting triple for its side, and component() also
      // marks it as seen, so a default alone is enough for views() to write the property.
      if (def)
        component(key, def.text().get(), key.side == Nodes ? defaultColor_[0] : defaultColor_[1],
                  defaultLayout_, def);
    } else {
      key.property = propertyFor(g_, key.name, type);
      if (key.property == nullptr)
        doc_.fail(k, "key \"" + key.name + "\" names a property that has another type");
      if (def) {
        const std::string text = def.text().get();
        // A key for "all" passes both tests and sets the default of each side.
        if ((key.side & Nodes) && !key.property->setAllNodeStringValue(text))
          doc_.fail(def, "bad default \"" + text + "\" of key \"" + key.name + "\"");
        if ((key.side & Edges) && !key.property->setAllEdgeStringValue(text))
          doc_.fail(def, "bad default \"" + text + "\" of key \"" + key.name + "\"");
      }
    }
    keys_[id] = key;
  }

  // Stores one colour or position component into `color` or `layout`.
  void component(const Key& key, const std::string& text, std::array<int, 3>& color,
                 std::array<double, 3>& layout, pugi::xml_node at) {
    double v = 0;
    // Positions are floats: a larger number would not survive the conversion.
    if (!fromText(text, v) || (key.layoutPart >= 0 && !io::fitsFloat(v)))
      doc_.fail(at, "\"" + text + "\" is no number for \"" + key.name + "\"");
    if (key.colorPart >= 0) {
      // The range is tested before the cast, since converting an oversized double to int is
      // undefined. A fraction fails the last test: 12.5 is compared with 12.
      if (v < 0 || v > 255 || v != static_cast<int>(v))
        doc_.fail(at, "\"" + text + "\" is no colour component (0 to 255)");
      color[static_cast<size_t>(key.colorPart)] = static_cast<int>(v);
      sawColor_[key.side == Nodes ? 0 : 1] = true;
    } else {
      layout[static_cast<size_t>(key.layoutPart)] = v;
      sawLayout_ = true;
    }
  }

  void values(pugi::xml_node x, unsigned id, Side side) {
    int s = side == Nodes ? 0 : 1;
    // The triples start from the defaults, so an element may give only some components: with the
    // default (255, 95, 95), a node that states just "r" as 10 ends as (10, 95, 95).
    std::array<int, 3> color = defaultColor_[s];
    std::array<double, 3> layout = defaultLayout_;
    bool hasColor = false, hasLayout = false;
    for (pugi::xml_node d : x.children("data")) {
      auto it = keys_.find(d.attribute("key").value());
      if (it == keys_.end())
        doc_.fail(d,
                  "<data> for the unknown key \"" + std::string(d.attribute("key").value()) + "\"");
      if (!(it->second.side & side)) continue;  // graph data, or a key for the other side
      const Key& key = it->second;
      const std::string text = d.text().get();
      if (key.colorPart >= 0 || key.layoutPart >= 0) {
        component(key, text, color, layout, d);
        (key.colorPart >= 0 ? hasColor : hasLayout) = true;
        // A component key has no property, so it must not reach the calls below.
        continue;
      }
      bool ok = side == Nodes ? key.property->setNodeStringValue(node(id), text)
                              : key.property->setEdgeStringValue(edge(id), text);
      if (!ok)
        doc_.fail(d, "\"" + text + "\" is no value of type " + key.property->getTypename() +
                         " for \"" + key.name + "\"");
    }
    // Only elements that stated a component are recorded; the others are covered by the default
    // that views() sets for the whole side.
    if (hasColor) colors_[s].push_back({id, color});
    if (hasLayout) positions_.push_back({id, layout});
  }

  // Sets the view properties from the components met.
  void views() {
    // Each side is written only if a default or a value for it was met, so a file with node
    // colours alone leaves the edge colours as they were.
    if (sawColor_[0] || sawColor_[1]) {
      auto* color = g_.getProperty<ColorProperty>("viewColor");
      if (color == nullptr) return;
      // The keys carry no alpha, so every colour is made opaque.
      auto make = [](const std::array<int, 3>& c) {
        return Color(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                     static_cast<unsigned char>(c[2]), 255);
      };
      // The side's default goes in before the single values, which would otherwise be overwritten
      // by it.
      if (sawColor_[0]) color->setAllNodeValue(make(defaultColor_[0]));
      if (sawColor_[1]) color->setAllEdgeValue(make(defaultColor_[1]));
      for (const auto& c : colors_[0]) color->setNodeValue(node(c.first), make(c.second));
      for (const auto& c : colors_[1]) color->setEdgeValue(edge(c.first), make(c.second));
    }
    if (sawLayout_) {
      auto* layout = g_.getProperty<LayoutProperty>("viewLayout");
      if (layout == nullptr) return;
      auto make = [](const std::array<double, 3>& p) {
        return Coord(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
      };
      // Same order as for colours: the default for all nodes, then the recorded positions.
      layout->setAllNodeValue(make(defaultLayout_));
      for (const auto& p : positions_) layout->setNodeValue(node(p.first), make(p.second));
    }
  }

 private:
  const XmlGraphDocument& doc_;
  Graph& g_;
  // By key id, as <data> refers to it, not by attribute name; a repeated id takes the later key.
  std::map<std::string, Key> keys_;
  // The host's colours until the file says otherwise.
  std::array<std::array<int, 3>, 2> defaultColor_{{{255, 95, 95}, {180, 180, 180}}};
  std::array<double, 3> defaultLayout_{{0, 0, 0}};
  // Index 0 is for nodes and 1 for edges. component() sets these for defaults and element values
  // alike.
  bool sawColor_[2] = {false, false};
  bool sawLayout_ = false;
  // Graph ids with their completed triples, held until views() runs; nodes first, then edges.
  std::array<std::vector<std::pair<unsigned, std::array<int, 3>>>, 2> colors_;
  std::vector<std::pair<unsigned, std::array<double, 3>>> positions_;
};

}  // namespace

void readGraphML(std::istream& in, Graph& graph, const std::string& fileName) {
  // The document must stay alive while the reader runs, as the reader holds only a reference to
  // it.
  XmlGraphDocument doc(in, fileName);
  GraphMLReader(doc, graph).read();
}

}  // namespace nrv
