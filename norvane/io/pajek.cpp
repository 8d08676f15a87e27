// The Pajek .net writer.
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/io/escape.h"
#include "norvane/io/export.h"
#include "norvane/io/numbertext.h"

namespace nrv {
namespace {

// Pajek labels are double-quoted with no escape, so a quote inside becomes an apostrophe, and a
// backslash a slash: readers that split the line as a shell does (networkx) take it for an
// escape, and one before the closing quote leaves the label open.
std::string pajekText(const std::string& s) {
  std::string out = io::oneLineText(s);
  for (char& c : out)
    if (c == '"')
      c = '\'';
    else if (c == '\\')
      c = '/';
  return out;
}

// Readers key nodes by their labels, so a label met again gets " (2)", " (3)", ..., skipping
// those that some node has as its own.
std::vector<std::string> uniqueLabels(std::vector<std::string> labels) {
  std::unordered_set<std::string> taken(labels.begin(), labels.end());
  std::unordered_set<std::string> kept;
  std::unordered_map<std::string, unsigned> next;
  for (std::string& label : labels) {
    if (kept.insert(label).second) continue;
    unsigned& k = next.emplace(label, 2).first->second;
    std::string other;
    do other = label + " (" + std::to_string(k++) + ")";
    while (taken.count(other) != 0 || !kept.insert(other).second);
    label = std::move(other);
  }
  return labels;
}

}  // namespace

void writePajek(const Graph& g, std::ostream& out, const DrawingView&) {
  const auto* label = findProperty<StringProperty>(g, "viewLabel");
  const std::vector<double> weight = edgeWeights(g);
  std::vector<unsigned> number(g.nodeIdBound(), 0);
  std::string buf = "*Vertices " + std::to_string(g.numberOfNodes()) + "\n";
  std::vector<std::string> labels;
  labels.reserve(g.numberOfNodes());
  for (node n : g.nodes())
    labels.push_back(pajekText(label ? label->getNodeValue(n) : std::to_string(n.id)));
  labels = uniqueLabels(std::move(labels));
  unsigned next = 0;
  auto flush = [&] {
    if (buf.size() < (1u << 20)) return;
    out << buf;
    buf.clear();
  };
  for (node n : g.nodes()) {
    number[n.id] = ++next;
    buf += std::to_string(next) + " \"" + labels[next - 1] + "\"\n";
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
