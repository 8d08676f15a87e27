// The Pajek .net writer.
#include <ostream>
#include <string>
#include <vector>

#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/io/export.h"
#include "norvane/io/numbertext.h"
#include "norvane/io/utf8.h"

namespace nrv {
namespace {

// Pajek labels are double-quoted with no escape, so a quote inside becomes an apostrophe.
std::string pajekLabel(const std::string& s) {
  std::string out = io::oneLineText(s);
  for (char& c : out)
    if (c == '"') c = '\'';
  return "\"" + out + "\"";
}

}  // namespace

void writePajek(const Graph& g, std::ostream& out) {
  const auto* label = findProperty<StringProperty>(g, "viewLabel");
  const std::vector<double> weight = edgeWeights(g);
  std::vector<unsigned> number(g.nodeIdBound(), 0);
  std::string buf = "*Vertices " + std::to_string(g.numberOfNodes()) + "\n";
  unsigned next = 0;
  auto flush = [&] {
    if (buf.size() < (1u << 20)) return;
    out << buf;
    buf.clear();
  };
  for (node n : g.nodes()) {
    number[n.id] = ++next;
    buf += std::to_string(next) + " " +
           pajekLabel(label ? label->getNodeValue(n) : std::to_string(n.id)) + "\n";
    flush();
  }
  buf += g.isDirected() ? "*Arcs\n" : "*Edges\n";
  for (edge e : g.edges()) {
    buf += std::to_string(number[g.source(e).id]) + " " + std::to_string(number[g.target(e).id]) +
           " " + io::weightText(weight[e.id]) + "\n";
    flush();
  }
  out << buf;
}

}  // namespace nrv
