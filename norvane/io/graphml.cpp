// The GraphML writer. Elements are formatted straight into text, in chunks side by side and
// written in order, so the bytes do not depend on the number of threads; the escaping is that of
// pugixml's indented output, which the readers parse.
#include "machine/cores.h"
#include "norvane/layout/fm3/parallel.h"

#include <charconv>
#include <functional>
#include <ostream>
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

template <class N>
void appendNumber(std::string& out, N v) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// A value as character data: numbers as realText and std::to_string write them.
void appendValue(std::string& out, const std::string& v) { appendXmlEscaped(out, v, false); }
void appendValue(std::string& out, int v) { appendNumber(out, v); }
void appendValue(std::string& out, double v) { appendNumber(out, v); }
void appendValue(std::string& out, bool v) { out += v ? "true" : "false"; }
template <class T>
void appendValue(std::string& out, const T& v) {
  appendXmlEscaped(out, xmlValue(v), false);
}

// Appends the <data> lines of one element, nothing for a value that is the default.
using DataWriter = std::function<void(std::string&, unsigned id)>;

// The keys of one file: each property's key per side it belongs to, and the separate colour and
// position numbers that other tools read, with what writes their data.
class Keys {
 public:
  Keys(const Graph& g, std::string& out) : out_(out) {
    const ColorProperty* color = nullptr;
    const LayoutProperty* layout = nullptr;
    for (const std::string& name : g.getPropertyNames()) {
      const PropertyInterface* p = g.getProperty(name);
      if (isViewColor(p))
        color = static_cast<const ColorProperty*>(p);
      else if (isViewLayout(p))
        layout = static_cast<const LayoutProperty*>(p);
      else
        declareProperty(p);
    }
    // Names already taken by properties keep their property.
    const char* rgb[] = {"r", "g", "b"};
    if (color)
      for (Side side : {NodeSide, EdgeSide}) {
        std::string keys[3];
        for (int k = 0; k < 3; ++k) {
          if (g.existProperty(rgb[k])) continue;
          Color d = side == NodeSide ? color->getNodeDefaultValue() : color->getEdgeDefaultValue();
          const unsigned char comp[] = {d.r, d.g, d.b};
          keys[k] = dataStart(declare(side, rgb[k], "int", std::to_string(comp[k]), false));
        }
        writers[side].push_back([color, side, keys](std::string& o, unsigned id) {
          if (side == NodeSide ? color->nodeValueIsDefault(node(id))
                               : color->edgeValueIsDefault(edge(id)))
            return;
          const Color v =
              side == NodeSide ? color->getNodeValue(node(id)) : color->getEdgeValue(edge(id));
          const unsigned char comp[] = {v.r, v.g, v.b};
          for (int k = 0; k < 3; ++k)
            if (!keys[k].empty()) data(o, keys[k], [&] { appendNumber(o, unsigned(comp[k])); });
        });
      }
    const char* xyz[] = {"x", "y", "z"};
    if (layout) {
      std::string keys[3];
      for (int k = 0; k < 3; ++k) {
        if (g.existProperty(xyz[k])) continue;
        Coord d = layout->getNodeDefaultValue();
        const float comp[] = {d.x, d.y, d.z};
        keys[k] = dataStart(declare(NodeSide, xyz[k], "double", realText(comp[k]), false));
      }
      writers[NodeSide].push_back([layout, keys](std::string& o, unsigned id) {
        if (layout->nodeValueIsDefault(node(id))) return;
        const Coord v = layout->getNodeValue(node(id));
        const float comp[] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k)
          if (!keys[k].empty()) data(o, keys[k], [&] { appendNumber(o, comp[k]); });
      });
    }
  }

  // Properties first, in the order of their names, then colour, then position.
  std::vector<DataWriter> writers[2];

 private:
  template <class F>
  static void data(std::string& o, const std::string& start, F value) {
    o += start;
    value();
    o += "</data>\n";
  }

  static std::string dataStart(const std::string& key) {
    return key.empty() ? key : "      <data key=\"" + key + "\">";
  }

  void declareProperty(const PropertyInterface* p) {
    io::visitProperty(p, [&](const auto& tp) {
      using V = typename std::decay_t<decltype(tp)>::value_type;
      const char* type = graphmlType(tp.getNodeDefaultValue());
      const bool text = std::is_same_v<V, std::string>;
      const bool nodes = onSide(tp, NodeSide), edges = onSide(tp, EdgeSide);
      std::string nodeKey, edgeKey;
      if (nodes || !edges)
        nodeKey = declare(NodeSide, p->getName(), type, xmlValue(tp.getNodeDefaultValue()), text);
      if (edges)
        edgeKey = declare(EdgeSide, p->getName(), type, xmlValue(tp.getEdgeDefaultValue()), text);
      const auto* typed = &tp;
      if (!nodeKey.empty())
        writers[NodeSide].push_back(
            [typed, start = dataStart(nodeKey)](std::string& o, unsigned id) {
              const V& v = typed->getNodeValue(node(id));
              if (v == typed->getNodeDefaultValue()) return;
              data(o, start, [&] { appendValue(o, v); });
            });
      if (!edgeKey.empty())
        writers[EdgeSide].push_back(
            [typed, start = dataStart(edgeKey)](std::string& o, unsigned id) {
              const V& v = typed->getEdgeValue(edge(id));
              if (v == typed->getEdgeDefaultValue()) return;
              data(o, start, [&] { appendValue(o, v); });
            });
    });
  }

  // A text key always states its default, even an empty one, so that readers give "" rather
  // than nothing to elements without a value.
  std::string declare(Side side, const std::string& name, const char* type, const std::string& def,
                      bool text) {
    std::string id = "d" + std::to_string(count_++);
    out_ += "  <key id=\"" + id + "\" for=\"" + kDomain[side] + "\" attr.name=\"";
    appendXmlEscaped(out_, name, true);
    out_ += "\" attr.type=\"";
    out_ += type;
    if (text || !def.empty()) {
      out_ += "\">\n    <default>";
      appendXmlEscaped(out_, def, false);
      out_ += "</default>\n  </key>\n";
    } else {
      out_ += "\" />\n";
    }
    return id;
  }

  std::string& out_;
  unsigned count_ = 0;
};

// Appends `<name …` closed by its data lines and end tag, or as an empty element without data.
void element(std::string& o, const char* name, const std::vector<DataWriter>& writers,
             unsigned id) {
  o += ">\n";
  const size_t open = o.size();
  for (const DataWriter& w : writers) w(o, id);
  if (o.size() == open) {
    o.resize(open - 2);
    o += " />\n";
    return;
  }
  o += "    </";
  o += name;
  o += ">\n";
}

void nodeText(std::string& o, const Keys& keys, node n) {
  o += "    <node id=\"n";
  appendNumber(o, n.id);
  o += '"';
  element(o, "node", keys.writers[NodeSide], n.id);
}

void edgeText(std::string& o, const Graph& g, const Keys& keys, edge e) {
  o += "    <edge id=\"e";
  appendNumber(o, e.id);
  o += "\" source=\"n";
  appendNumber(o, g.source(e).id);
  o += "\" target=\"n";
  appendNumber(o, g.target(e).id);
  o += '"';
  element(o, "edge", keys.writers[EdgeSide], e.id);
}

void put(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Formats `count` elements with `text(o, k)` in chunks on every core, a round of chunks at a
// time, and writes them in order.
template <class F>
void writeElements(std::ostream& out, const fm3::Workers& workers, size_t count, F text) {
  // A round holds some tens of megabytes of text at most.
  const size_t chunk = 2048, round = 4 * workers.threads();
  std::vector<std::string> texts(round);
  for (size_t from = 0; from < count; from += chunk * round) {
    const size_t chunks = std::min(round, (count - from + chunk - 1) / chunk);
    workers.forEach(chunks, 1, [&](size_t c) {
      std::string& o = texts[c];
      o.clear();
      const size_t first = from + c * chunk, last = std::min(count, first + chunk);
      for (size_t k = first; k < last; ++k) text(o, k);
    });
    for (size_t c = 0; c < chunks; ++c) put(out, texts[c]);
  }
}

}  // namespace

void writeGraphML(const Graph& g, std::ostream& out, const DrawingView&) {
  std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
      "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n";
  const Keys keys(g, head);
  head += std::string("  <graph id=\"G\" edgedefault=\"") +
          (g.isDirected() ? "directed" : "undirected") + "\">\n";
  put(out, head);
  const std::vector<node>& nodes = g.nodes();
  const std::vector<edge>& edges = g.edges();
  const fm3::Workers workers(machine::usableCores());
  writeElements(out, workers, nodes.size(),
                [&](std::string& o, size_t k) { nodeText(o, keys, nodes[k]); });
  writeElements(out, workers, edges.size(),
                [&](std::string& o, size_t k) { edgeText(o, g, keys, edges[k]); });
  out << "  </graph>\n</graphml>\n";
}

}  // namespace nrv
