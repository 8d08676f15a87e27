// Reading GEXF back: attributes as properties under their titles, viz data as the view
// properties.
#include <cmath>
#include <istream>
#include <map>

#include "norvane/io/export.h"
#include "norvane/io/graphreaders.h"
#include "norvane/io/jsontext.h"
#include "norvane/io/xmlgraph.h"

namespace nrv {
namespace {

using io::XmlGraphDocument;

// The local part of an element name: "viz:color" and "color" alike.
std::string localName(pugi::xml_node x) {
  // A name without a colon is returned whole. In "viz:color" the colon is at index 3, so the text
  // from index 4, "color", is returned whatever the prefix was.
  std::string name = x.name();
  size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Text as a property value; lists arrive as JSON array text.
bool setText(PropertyInterface* p, int side, unsigned id, const std::string& text) {
  bool ok = false;
  // Parses the whole list before touching the property: when the JSON does not fit the vector's
  // element type, the lambda leaves `ok` false and the old value in place. `side` is 0 for a node
  // and 1 for an edge, as everywhere in this reader.
  auto list = [&](auto* tp) {
    typename std::remove_pointer_t<decltype(tp)>::value_type v;
    if (!io::readJsonValue(text, v)) return;
    if (side == 0)
      tp->setNodeValue(node(id), v);
    else
      tp->setEdgeValue(edge(id), v);
    ok = true;
  };
  // Just the two vector kinds need the JSON route; every other property parses the text itself and
  // reports through its bool whether it could.
  if (auto* iv = dynamic_cast<IntegerVectorProperty*>(p)) {
    list(iv);
  } else if (auto* sv = dynamic_cast<StringVectorProperty*>(p)) {
    list(sv);
  } else {
    ok = side == 0 ? p->setNodeStringValue(node(id), text) : p->setEdgeStringValue(edge(id), text);
  }
  return ok;
}

// Gives null when `title` already names a property of another kind, which the caller must check. A
// type not listed here, or a missing one (read as ""), makes a string property.
PropertyInterface* propertyFor(Graph& g, const std::string& title, const std::string& type) {
  if (type == "integer" || type == "long" || type == "short" || type == "byte")
    return g.getProperty<IntegerProperty>(title);
  if (type == "double" || type == "float") return g.getProperty<DoubleProperty>(title);
  if (type == "boolean") return g.getProperty<BooleanProperty>(title);
  if (type == "listinteger" || type == "listlong" || type == "listshort" || type == "listbyte")
    return g.getProperty<IntegerVectorProperty>(title);
  if (type == "liststring") return g.getProperty<StringVectorProperty>(title);
  return g.getProperty<StringProperty>(title);
}

// Any other name, and an empty or missing one, gives 3, so a shape never makes the reading fail.
int shapeCode(const std::string& shape) {
  if (shape == "square") return 0;
  if (shape == "triangle") return 1;
  if (shape == "diamond") return 2;
  return 3;
}

// Reads in a fixed order: attribute declarations fill attributes_, the builder makes nodes and
// edges, and then values() writes each element's data using the ids the builder assigned. Errors
// go through doc_.fail(), which does not return, so a failure midway leaves the graph partly
// filled.
class GexfReader {
 public:
  GexfReader(const XmlGraphDocument& doc, Graph& g) : doc_(doc), g_(g) {}

  void read() {
    pugi::xml_node root = doc_.root();
    if (std::string(root.name()) != "gexf") doc_.fail(root, "expected a <gexf> document");
    pugi::xml_node graph = root.child("graph");
    if (!graph) doc_.fail(root, "no <graph> in the document");
    for (pugi::xml_node a : graph.children("attributes")) attributes(a);
    // Undirected unless the file says otherwise, as the format defines.
    const bool directed = direction(graph, "defaultedgetype", false);
    // The builder pairs each XML element with the graph element made for it; the loops after
    // build() rely on those pairs to find where a value belongs.
    io::XmlGraphBuilder builder(doc_, g_);
    for (pugi::xml_node n : graph.child("nodes").children("node"))
      builder.addNode(n, doc_.required(n, "id"));
    // An edge may lack an id, which is then passed as ""; source and target are required. The type
    // of the edge falls back to the document's default.
    for (pugi::xml_node e : graph.child("edges").children("edge"))
      builder.addEdge(e, e.attribute("id").value(), doc_.required(e, "source"),
                      doc_.required(e, "target"), direction(e, "type", directed));
    builder.build("", "", directed);
    bool labelled = false;
    for (const auto& n : builder.nodes()) {
      values(n.first, n.second.id, 0);
      pugi::xml_attribute label = n.first.attribute("label");
      // One label that differs from its node's id is enough. With id "0" and label "0" on every
      // node, "viewLabel" is not touched; a single label "A" on node "0" turns it on, and then
      // every node gets its label, "" where it has none.
      labelled =
          labelled || (label && std::string(label.value()) != n.first.attribute("id").value());
    }
    if (labelled) {
      auto* labels = g_.getProperty<StringProperty>("viewLabel");
      if (labels == nullptr) doc_.fail(root, "\"viewLabel\" is an attribute of another type");
      for (const auto& n : builder.nodes())
        labels->setNodeValue(n.second, n.first.attribute("label").value());
    }
    for (const auto& e : builder.edges()) values(e.first, e.second.id, 1);
  }

 private:
  // An edge type: directed, or undirected or mutual (both ways, which a graph of ours can only
  // say as undirected).
  bool direction(pugi::xml_node x, const char* attribute, bool fallback) const {
    pugi::xml_attribute a = x.attribute(attribute);
    if (!a) return fallback;
    const std::string v = a.value();
    // No value follows the two accepted cases, because fail() ends the function for any other
    // text.
    if (v == "directed") return true;
    if (v == "undirected" || v == "mutual") return false;
    doc_.fail(
        x, "\"" + v + "\" is no value of \"" + attribute + "\" (directed, undirected or mutual)");
  }

  // Lists of another class, or with none, are skipped, so their ids stay unknown to values().
  void attributes(pugi::xml_node list) {
    const std::string cls = list.attribute("class").value();
    if (cls != "node" && cls != "edge") return;
    int side = cls == "node" ? 0 : 1;
    for (pugi::xml_node a : list.children("attribute")) {
      // The id is what <attvalue> refers to, while the title names the property; without a title
      // the id serves as both.
      const std::string id = doc_.required(a, "id");
      std::string title = a.attribute("title") ? a.attribute("title").value() : id;
      // The writer's title for an edge attribute "key", which networkx cannot take.
      if (side == 1 && title == "key_") title = "key";
      // A node attribute and an edge attribute with the same title share one property. They must
      // agree on the kind: "weight" as double for nodes and integer for edges ends in the failure
      // below.
      PropertyInterface* p = propertyFor(g_, title, a.attribute("type").value());
      if (p == nullptr) doc_.fail(a, "attribute \"" + title + "\" has two types");
      // The default covers the whole side at once. Elements that list no <attvalue> for this
      // attribute rely on it, as values() writes only what an element lists.
      pugi::xml_node def = a.child("default");
      if (def) {
        const std::string text = def.text().get();
        bool ok = side == 0 ? setDefault(p, text, true) : setDefault(p, text, false);
        if (!ok) doc_.fail(def, "bad default \"" + text + "\" of attribute \"" + title + "\"");
      }
      // Nodes and edges have separate maps, so both classes may use id "0" for different
      // attributes. An id repeated within a class takes the later declaration.
      attributes_[side][id] = p;
    }
  }

  // The counterpart of setText() for a whole side: vectors are parsed from JSON text, the rest by
  // the property. False means the text did not parse.
  static bool setDefault(PropertyInterface* p, const std::string& text, bool nodes) {
    auto list = [&](auto* tp) {
      typename std::remove_pointer_t<decltype(tp)>::value_type v;
      if (!io::readJsonValue(text, v)) return false;
      nodes ? tp->setAllNodeValue(v) : tp->setAllEdgeValue(v);
      return true;
    };
    if (auto* iv = dynamic_cast<IntegerVectorProperty*>(p)) return list(iv);
    if (auto* sv = dynamic_cast<StringVectorProperty*>(p)) return list(sv);
    return nodes ? p->setAllNodeStringValue(text) : p->setAllEdgeStringValue(text);
  }

  void values(pugi::xml_node x, unsigned id, int side) {
    for (pugi::xml_node v : x.child("attvalues").children("attvalue")) {
      // The reference is taken from "for", with "id" accepted in its place.
      const std::string key =
          v.attribute("for") ? v.attribute("for").value() : v.attribute("id").value();
      auto it = attributes_[side].find(key);
      if (it == attributes_[side].end())
        doc_.fail(v, "<attvalue> for the unknown attribute \"" + key + "\"");
      const std::string text = v.attribute("value").value();
      if (!setText(it->second, side, id, text))
        doc_.fail(v, "\"" + text + "\" is no value of type " + it->second->getTypename() +
                         " for \"" + it->second->getName() + "\"");
    }
    // Viz elements are matched by local name among all direct children, so the prefix bound to the
    // viz namespace does not matter. Names not handled below, "attvalues" among them, fall through
    // without effect.
    for (pugi::xml_node viz : x.children()) {
      const std::string name = localName(viz);
      if (name == "color") {
        Color c = color(viz);
        auto* colors = view<ColorProperty>("viewColor", viz);
        side == 0 ? colors->setNodeValue(node(id), c) : colors->setEdgeValue(edge(id), c);
      } else if (name == "position" && side == 0) {
        // A missing axis counts as 0, so a flat position with just x and y is accepted. number()
        // has already refused what does not fit a float, so the casts stay in range.
        float p[3];
        const char* axes[] = {"x", "y", "z"};
        for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(number(viz, axes[k], 0));
        view<LayoutProperty>("viewLayout", viz)->setNodeValue(node(id), Coord(p[0], p[1], p[2]));
      } else if (name == "shape" && side == 0) {
        view<IntegerProperty>("viewShape", viz)
            ->setNodeValue(node(id), shapeCode(viz.attribute("value").value()));
      }
    }
  }

  // Fetches a view property at first use, so a document without such viz data does not ask for it.
  // The null check matters because an attribute may carry the title "viewColor" with a kind of its
  // own.
  template <class Kind>
  Kind* view(const char* name, pugi::xml_node at) {
    Kind* p = g_.getProperty<Kind>(name);
    if (p == nullptr)
      doc_.fail(at, std::string("\"") + name + "\" is an attribute of another type");
    return p;
  }

  // The fallback applies only when the attribute is absent; text that is present must parse and
  // fit a float, or reading stops at this element.
  double number(pugi::xml_node x, const char* attribute, double fallback) {
    pugi::xml_attribute a = x.attribute(attribute);
    if (!a) return fallback;
    double v = 0;
    if (!fromText(a.value(), v) || !io::fitsFloat(v))
      doc_.fail(x, "\"" + std::string(a.value()) + "\" is no number for \"" + attribute + "\"");
    return v;
  }

  Color color(pugi::xml_node x) {
    int c[3];
    const char* parts[] = {"r", "g", "b"};
    for (int k = 0; k < 3; ++k) {
      double v = number(x, parts[k], 0);
      // Comparing with floor() refuses fractions: 127.5 fails against 127. After this test the
      // casts to int and to unsigned char lose nothing.
      if (v < 0 || v > 255 || v != std::floor(v))
        doc_.fail(x, "\"" + std::string(x.attribute(parts[k]).value()) +
                         "\" is no colour component (0 to 255)");
      c[k] = static_cast<int>(v);
    }
    // A missing alpha means opaque. The range 0 to 1 is scaled to 0 to 255 and rounded, halves
    // away from zero: 0.5 gives 127.5 and is stored as 128.
    double a = number(x, "a", 1);
    if (a < 0 || a > 1) doc_.fail(x, "the alpha of a colour goes from 0 to 1");
    return Color(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                 static_cast<unsigned char>(c[2]),
                 static_cast<unsigned char>(std::lround(a * 255)));
  }

  // Both are references, so the document and the graph must outlive the reader.
  const XmlGraphDocument& doc_;
  Graph& g_;
  // Index 0 is for nodes and 1 for edges, each from attribute id to property. The reader does not
  // delete these pointers.
  std::map<std::string, PropertyInterface*> attributes_[2];
};

}  // namespace

void readGexf(std::istream& in, Graph& graph, const std::string& fileName) {
  XmlGraphDocument doc(in, fileName);
  GexfReader(doc, graph).read();
}

}  // namespace nrv
