// The interactive map: one HTML page holding its scripts, its style and the graph as JSON.
#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "norvane/graph/graph.h"
#include "norvane/graph/valuetext.h"
#include "norvane/io/drawing.h"
#include "norvane/io/export.h"
#include "norvane/io/utf8.h"

namespace nrv {
namespace {

// Built into the library from norvane/io/map/ and the npm packages it pins.
std::string resource(const char* name) {
  QFile file(QString(":/norvane/map/") + name);
  if (!file.open(QIODevice::ReadOnly))
    throw io_error(std::string("map resource ") + name + " missing");
  QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A script must not close its own element early; "<\/" means the same inside JavaScript strings
// and regular expressions, the only places where it can occur.
std::string inertScript(std::string text) {
  for (size_t at = 0; (at = text.find("</", at)) != std::string::npos; at += 3)
    text.insert(at + 1, "\\");
  return text;
}

template <class P>
const P* property(const Graph& g, const char* name) {
  return dynamic_cast<const P*>(g.getProperty(name));
}

// JSON numbers with a point whatever the locale; JSON has no infinity.
template <class T>
std::string number(T v) {
  return std::isfinite(v) ? realText(v) : "0";
}

// Writes a JSON array of `count` values, each produced by `item(k)`.
template <class F>
void array(std::ostream& out, const char* name, size_t count, F item) {
  out << ",\"" << name << "\":[";
  for (size_t k = 0; k < count; ++k) {
    if (k > 0) out << ',';
    out << item(k);
  }
  out << ']';
}

void writeData(const Graph& g, std::ostream& out) {
  LayoutProperty where(const_cast<Graph*>(&g));
  drawingPositions(g, where);
  const auto& nodes = g.nodes();
  const size_t n = nodes.size();
  std::vector<unsigned> index(g.nodeIdBound(), 0);
  for (size_t k = 0; k < n; ++k) index[nodes[k].id] = static_cast<unsigned>(k);

  const auto* name = property<StringProperty>(g, "name");
  const auto* key = property<StringProperty>(g, "key");
  const auto* color = property<ColorProperty>(g, "viewColor");
  const auto* papers = property<IntegerProperty>(g, "papers");
  const auto* firstYear = property<IntegerProperty>(g, "first year");
  const auto* lastYear = property<IntegerProperty>(g, "last year");
  const auto* year = property<IntegerProperty>(g, "year");
  const auto* community = property<IntegerProperty>(g, "community");
  const auto* team = property<StringProperty>(g, "Kevra team");

  auto text = [](const StringProperty* p, node v) -> const std::string& {
    static const std::string none;
    return p ? p->getNodeValue(v) : none;
  };
  std::vector<char> publication(n, 0);
  std::vector<std::string> labels(n);
  bool anyPublication = false;
  for (size_t k = 0; k < n; ++k) {
    publication[k] = isPublication(g, nodes[k]);
    anyPublication = anyPublication || publication[k];
    labels[k] = displayLabel(g, nodes[k]);
  }

  out << "{\"nodes\":{\"count\":" << n;
  array(out, "label", n, [&](size_t k) { return io::scriptJsonQuote(labels[k]); });
  array(out, "x", n, [&](size_t k) { return number(where.getNodeValue(nodes[k]).x); });
  array(out, "y", n, [&](size_t k) { return number(where.getNodeValue(nodes[k]).y); });
  array(out, "color", n, [&](size_t k) {
    Color c = color ? color->getNodeValue(nodes[k]) : Color::Gray;
    return std::to_string((c.r << 16) | (c.g << 8) | c.b);
  });
  if (anyPublication) array(out, "kind", n, [&](size_t k) { return publication[k] ? "1" : "0"; });
  if (papers)
    array(out, "papers", n,
          [&](size_t k) { return std::to_string(papers->getNodeValue(nodes[k])); });
  if (firstYear || lastYear || year) {
    auto value = [&](const IntegerProperty* p, size_t k) {
      int y = p ? p->getNodeValue(nodes[k]) : 0;
      if (y == 0 && year) y = year->getNodeValue(nodes[k]);
      return std::to_string(y);
    };
    array(out, "first", n, [&](size_t k) { return value(firstYear, k); });
    array(out, "last", n, [&](size_t k) { return value(lastYear, k); });
  }
  if (community && community->numberOfNonDefaultValuatedNodes() > 0)
    array(out, "community", n,
          [&](size_t k) { return std::to_string(community->getNodeValue(nodes[k])); });
  std::vector<std::string> teams;
  if (team && team->numberOfNonDefaultValuatedNodes() > 0) {
    std::map<std::string, int> teamIndex;
    array(out, "team", n, [&](size_t k) {
      const std::string& t = team->getNodeValue(nodes[k]);
      if (t.empty()) return std::string("-1");
      auto it = teamIndex.emplace(t, static_cast<int>(teams.size())).first;
      if (it->second == static_cast<int>(teams.size())) teams.push_back(t);
      return std::to_string(it->second);
    });
  }
  // Full names and citation keys only where they say more than the label.
  auto sparse = [&](const char* field, auto value) {
    out << ",\"" << field << "\":{";
    bool first = true;
    for (size_t k = 0; k < n; ++k) {
      std::string v = value(k);
      if (v.empty()) continue;
      out << (first ? "" : ",") << '"' << k << "\":" << io::scriptJsonQuote(v);
      first = false;
    }
    out << '}';
  };
  if (name)
    sparse("name", [&](size_t k) {
      const std::string& v = text(name, nodes[k]);
      return v == labels[k] ? std::string() : v;
    });
  if (anyPublication && key)
    sparse("key", [&](size_t k) { return publication[k] ? text(key, nodes[k]) : std::string(); });
  out << "},\"teams\":[";
  for (size_t t = 0; t < teams.size(); ++t) out << (t ? "," : "") << io::scriptJsonQuote(teams[t]);
  out << "],\"edges\":{\"count\":" << g.numberOfEdges();
  const auto& edges = g.edges();
  array(out, "source", edges.size(), [&](size_t k) { return index[g.source(edges[k]).id]; });
  array(out, "target", edges.size(), [&](size_t k) { return index[g.target(edges[k]).id]; });
  if (const auto* weight = property<DoubleProperty>(g, "weight"))
    array(out, "weight", edges.size(),
          [&](size_t k) { return number(std::max(0.0, weight->getEdgeValue(edges[k]))); });
  else if (const auto* count = property<IntegerProperty>(g, "weight"))
    array(out, "weight", edges.size(),
          [&](size_t k) { return std::max(0, count->getEdgeValue(edges[k])); });
  out << "}}";
}

// Copies `page` to `out` with each @@NAME@@ marker replaced by what `fill` writes for it.
template <class F>
void expand(const std::string& page, std::ostream& out, F fill) {
  size_t at = 0;
  for (size_t open; (open = page.find("@@", at)) != std::string::npos;) {
    size_t close = page.find("@@", open + 2);
    if (close == std::string::npos) break;
    out.write(page.data() + at, static_cast<std::streamsize>(open - at));
    fill(page.substr(open + 2, close - open - 2));
    at = close + 2;
  }
  out.write(page.data() + at, static_cast<std::streamsize>(page.size() - at));
}

}  // namespace

void writeHtmlMap(const Graph& g, std::ostream& out) {
  const std::string page = resource("map.html");
  expand(page, out, [&](const std::string& marker) {
    if (marker == "STYLE")
      out << resource("map.css");
    else if (marker == "GRAPHOLOGY")
      out << "/* " NORVANE_MAP_GRAPHOLOGY " (MIT licence) */\n"
          << inertScript(resource("graphology.js"));
    else if (marker == "SIGMA")
      out << "/* " NORVANE_MAP_SIGMA " (MIT licence) */\n" << inertScript(resource("sigma.js"));
    else if (marker == "SCRIPT")
      out << inertScript(resource("map.js"));
    else if (marker == "DATA")
      writeData(g, out);
  });
}

}  // namespace nrv
