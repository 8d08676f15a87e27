// The interactive map: one HTML page holding its scripts, its style and the graph as JSON.
#include <QFile>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "bytetext/jsonstring.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/graph/valuetext.h"
#include "norvane/io/drawing.h"
#include "norvane/io/drawingview.h"
#include "norvane/io/export.h"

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

// A JSON string that may stand inside a script element.
struct JsonText {
  const std::string& s;
};
JsonText jsonText(const std::string& s) { return {s}; }

// JSON numbers with a point whatever the locale (realText's); JSON has no infinity.
template <class T>
struct Number {
  T v;
};
template <class T>
Number<T> number(T v) {
  return {v};
}

// The page's data, gathered in a buffer that goes to the stream in large writes.
class DataOut {
 public:
  explicit DataOut(std::ostream& out) : out_(out) {}
  DataOut& operator<<(const std::string& s) { return more(buf_ += s); }
  DataOut& operator<<(const char* s) { return more(buf_ += s); }
  DataOut& operator<<(char c) { return more(buf_ += c); }
  DataOut& operator<<(JsonText t) {
    bytetext::appendJsonString(buf_, t.s, bytetext::JsonForm::Script);
    return more(buf_);
  }
  template <class T>
  DataOut& operator<<(Number<T> n) {
    if (!std::isfinite(n.v)) return *this << '0';
    return digits(n.v);
  }
  template <class N, std::enable_if_t<std::is_integral_v<N>, int> = 0>
  DataOut& operator<<(N v) {
    return digits(v);
  }
  void flush() {
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
  }

 private:
  template <class T>
  DataOut& digits(T v) {
    char b[64];
    const std::to_chars_result r = std::to_chars(b, b + sizeof b, v);
    buf_.append(b, r.ptr);
    return more(buf_);
  }
  DataOut& more(const std::string&) {
    if (buf_.size() >= (size_t(1) << 20)) flush();
    return *this;
  }

  std::ostream& out_;
  std::string buf_;
};

// Writes `,"name":[…]` with `count` values, each produced by `item(k)`.
template <class F>
void array(DataOut& out, const char* name, size_t count, F item) {
  out << ",\"" << name << "\":[";
  for (size_t k = 0; k < count; ++k) {
    if (k > 0) out << ',';
    out << item(k);
  }
  out << ']';
}

// Texts by node index: an array when most nodes have one, else an object of the nodes that do.
void texts(DataOut& out, const std::vector<std::string>& byIndex) {
  size_t filled = 0;
  for (const std::string& v : byIndex) filled += !v.empty();
  if (2 * filled >= byIndex.size()) {
    out << '[';
    for (size_t k = 0; k < byIndex.size(); ++k) out << (k ? "," : "") << jsonText(byIndex[k]);
    out << ']';
    return;
  }
  out << '{';
  bool first = true;
  for (size_t k = 0; k < byIndex.size(); ++k) {
    if (byIndex[k].empty()) continue;
    out << (first ? "" : ",") << '"' << k << "\":" << jsonText(byIndex[k]);
    first = false;
  }
  out << '}';
}

// Disc radii in the map's pixels: the area follows the size's value, and large maps draw
// smaller discs so that they stay apart.
std::vector<double> radii(const std::vector<double>& values) {
  const size_t n = values.size();
  double largest = 1;
  for (double v : values) largest = std::max(largest, v);
  const double most = n > 20000 ? 9 : n > 2000 ? 12 : 16, least = n > 20000 ? 1.2 : 2;
  std::vector<double> r(n);
  for (size_t k = 0; k < n; ++k)
    r[k] = least + (most - least) * std::sqrt(std::max(0.0, values[k]) / largest);
  return r;
}

// One link per pair of nodes, parallel edges summed, in the order first met.
struct Links {
  std::vector<unsigned> source, target;
  std::vector<double> weight, width;
  std::vector<int> first, last;  // when the view has years of links
};

Links linksOf(const Graph& g, const std::vector<unsigned>& index, const DrawingView& view) {
  const bool years = !view.linkFirstYear.empty() && !view.linkLastYear.empty();
  const std::vector<double> weight = edgeWeights(g);
  Links l;
  std::unordered_map<uint64_t, size_t> at;
  for (edge e : g.edges()) {
    unsigned s = index[g.source(e).id], t = index[g.target(e).id];
    const uint64_t pair = (uint64_t(std::min(s, t)) << 32) | std::max(s, t);
    auto [it, fresh] = at.emplace(pair, l.source.size());
    const double w = std::max(0.0, weight[e.id]);
    const int first = years ? view.linkFirstYear[e.id] : 0,
              last = years ? view.linkLastYear[e.id] : 0;
    if (!fresh) {
      const size_t k = it->second;
      l.weight[k] += w;
      if (years && first != 0 && (l.first[k] == 0 || first < l.first[k])) l.first[k] = first;
      if (years) l.last[k] = std::max(l.last[k], last);
      continue;
    }
    l.source.push_back(s);
    l.target.push_back(t);
    l.weight.push_back(w);
    if (years) {
      l.first.push_back(first);
      l.last.push_back(last);
    }
  }
  double heaviest = 0;
  for (double w : l.weight) heaviest = std::max(heaviest, w);
  l.width.resize(l.weight.size());
  for (size_t k = 0; k < l.weight.size(); ++k)
    l.width[k] = heaviest > 1 ? 0.5 + 2.5 * std::log1p(l.weight[k]) / std::log1p(heaviest) : 0.6;
  return l;
}

const char* orderName(DrawingView::List::Order o) {
  switch (o) {
    case DrawingView::List::ByWeight:
      return "weight";
    case DrawingView::List::ByYear:
      return "year";
    default:
      return "label";
  }
}

// The page lists nodes by position; the view and the graph's properties are by node id.
struct PageNodes {
  const Graph& g;
  const std::vector<node>& nodes;
  size_t size() const { return nodes.size(); }
  template <class V>
  auto byPosition(const V& byId) const {
    std::vector<std::decay_t<decltype(byId[0])>> v(nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k) v[k] = byId[nodes[k].id];
    return v;
  }
};

// "nodes": labels, places, colours, disc radii and the values they show, kinds and years.
void writeNodes(const PageNodes& p, const DrawingView& view, DataOut& out) {
  LayoutProperty where(const_cast<Graph*>(&p.g));
  drawingPositions(p.g, where);
  const auto& nodes = p.nodes;
  const size_t n = p.size();
  const auto* color = findProperty<ColorProperty>(p.g, "viewColor");
  std::vector<std::string> labels(n);
  for (size_t k = 0; k < n; ++k) labels[k] = view.label(p.g, nodes[k]);
  const std::vector<double> values = p.byPosition(view.sizeValues(p.g));
  const std::vector<double> size = radii(values);
  out << "\"nodes\":{\"count\":" << n;
  array(out, "label", n, [&](size_t k) { return jsonText(labels[k]); });
  array(out, "x", n, [&](size_t k) { return number(where.getNodeValue(nodes[k]).x); });
  array(out, "y", n, [&](size_t k) { return number(where.getNodeValue(nodes[k]).y); });
  array(out, "color", n, [&](size_t k) {
    Color c = color ? color->getNodeValue(nodes[k]) : Color::Gray;
    return (c.r << 16) | (c.g << 8) | c.b;
  });
  array(out, "size", n, [&](size_t k) { return number(size[k]); });
  array(out, "value", n, [&](size_t k) { return number(values[k]); });
  if (!view.kinds.empty()) array(out, "kind", n, [&](size_t k) { return view.kinds[nodes[k].id]; });
  if (!view.firstYear.empty() || !view.lastYear.empty()) {
    auto year = [&](const std::vector<int>& y, size_t k) { return y.empty() ? 0 : y[nodes[k].id]; };
    array(out, "first", n, [&](size_t k) { return year(view.firstYear, k); });
    array(out, "last", n, [&](size_t k) { return year(view.lastYear, k); });
  }
  if (!view.meanYear.empty())
    array(out, "mean", n,
          [&](size_t k) { return number(std::round(view.meanYear[nodes[k].id] * 10) / 10); });
  out << '}';
}

// What the legend and the filters name: sizes, kinds, the isolated nodes and the groupings.
void writeLegend(const PageNodes& p, const DrawingView& view, DataOut& out) {
  out << ",\"size\":{\"one\":" << jsonText(view.sizeOne) << ",\"many\":" << jsonText(view.sizeMany)
      << ",\"legend\":" << jsonText(view.sizeLegend) << '}';
  out << ",\"kinds\":[";
  for (size_t k = 0; k < view.kindNames.size(); ++k)
    out << (k ? "," : "") << jsonText(view.kindNames[k]);
  out << "],\"isolated\":" << jsonText(view.isolatedName) << ",\"groupings\":[";
  for (size_t k = 0; k < view.groupings.size(); ++k) {
    const DrawingView::Grouping& gr = view.groupings[k];
    out << (k ? "," : "") << "{\"name\":" << jsonText(gr.name)
        << ",\"none\":" << jsonText(gr.noneName)
        << ",\"palette\":" << (gr.palette ? "true" : "false")
        << ",\"byCount\":" << (gr.byCount ? "true" : "false") << ",\"names\":[";
    for (size_t j = 0; j < gr.names.size(); ++j) out << (j ? "," : "") << jsonText(gr.names[j]);
    out << ']';
    array(out, "groups", p.size(), [&](size_t i) { return gr.groups[p.nodes[i].id]; });
    out << '}';
  }
  out << ']';
}

// The side panel: facts, documents and lists.
void writePanel(const PageNodes& p, const DrawingView& view, DataOut& out) {
  const size_t n = p.size();
  out << ",\"facts\":[";
  for (size_t k = 0; k < view.facts.size(); ++k) {
    out << (k ? "," : "") << "{\"name\":" << jsonText(view.facts[k].name) << ",\"values\":";
    texts(out, p.byPosition(view.facts[k].values));
    out << '}';
  }
  out << "],\"documents\":{\"heading\":" << jsonText(view.documentsHeading)
      << ",\"shared\":" << jsonText(view.sharedHeading);
  // With nodes that list documents, only the documents some node of the page lists, in their
  // order: a map cut down from a large network would carry millions that nobody can open.
  std::vector<size_t> shown;
  std::vector<unsigned> at;  // by document: its place among those shown
  if (view.nodeDocuments.empty()) {
    shown.resize(view.documents.size());
    for (size_t k = 0; k < shown.size(); ++k) shown[k] = k;
  } else {
    std::vector<char> listed(view.documents.size(), 0);
    for (size_t k = 0; k < n; ++k)
      for (unsigned d : view.nodeDocuments[p.nodes[k].id]) listed[d] = 1;
    at.resize(view.documents.size());
    for (size_t d = 0; d < listed.size(); ++d)
      if (listed[d]) {
        at[d] = static_cast<unsigned>(shown.size());
        shown.push_back(d);
      }
  }
  array(out, "title", shown.size(),
        [&](size_t k) { return jsonText(view.documents[shown[k]].title); });
  array(out, "year", shown.size(), [&](size_t k) { return view.documents[shown[k]].year; });
  if (!view.nodeDocuments.empty()) {
    // A node's documents are [start[k], start[k + 1]) of one list, by node position.
    std::vector<size_t> start(n + 1, 0);
    for (size_t k = 0; k < n; ++k)
      start[k + 1] = start[k] + view.nodeDocuments[p.nodes[k].id].size();
    array(out, "start", n + 1, [&](size_t k) { return start[k]; });
    out << ",\"list\":[";
    bool first = true;
    for (size_t k = 0; k < n; ++k)
      for (unsigned d : view.nodeDocuments[p.nodes[k].id]) {
        out << (first ? "" : ",") << at[d];
        first = false;
      }
    out << ']';
  }
  out << "},\"lists\":[";
  for (size_t k = 0; k < view.lists.size(); ++k) {
    const DrawingView::List& l = view.lists[k];
    out << (k ? "," : "") << "{\"for\":" << l.forKind << ",\"heading\":" << jsonText(l.heading)
        << ",\"kind\":" << l.kind << ",\"through\":" << l.through << ",\"order\":\""
        << orderName(l.order) << "\"}";
  }
  out << ']';
}

// "edges": one link per pair of nodes, with its weight, width and years.
void writeLinks(const PageNodes& p, const DrawingView& view, DataOut& out) {
  std::vector<unsigned> index(p.g.nodeIdBound(), 0);
  for (size_t k = 0; k < p.size(); ++k) index[p.nodes[k].id] = static_cast<unsigned>(k);
  const Links links = linksOf(p.g, index, view);
  const size_t m = links.source.size();
  out << ",\"edges\":{\"count\":" << m;
  array(out, "source", m, [&](size_t k) { return links.source[k]; });
  array(out, "target", m, [&](size_t k) { return links.target[k]; });
  array(out, "weight", m, [&](size_t k) { return number(links.weight[k]); });
  array(out, "width", m, [&](size_t k) { return number(links.width[k]); });
  if (!links.first.empty()) {
    array(out, "first", m, [&](size_t k) { return links.first[k]; });
    array(out, "last", m, [&](size_t k) { return links.last[k]; });
  }
  out << '}';
}

// "summary": the view's tables, each with its heading, columns and rows of texts.
void writeSummary(const DrawingView& view, DataOut& out) {
  auto strings = [&](const std::vector<std::string>& texts) {
    out << '[';
    for (size_t k = 0; k < texts.size(); ++k) out << (k ? "," : "") << jsonText(texts[k]);
    out << ']';
  };
  out << ",\"summary\":[";
  for (size_t k = 0; k < view.summary.size(); ++k) {
    const DrawingView::Table& t = view.summary[k];
    out << (k ? "," : "") << "{\"heading\":" << jsonText(t.heading) << ",\"columns\":";
    strings(t.columns);
    out << ",\"rows\":[";
    for (size_t r = 0; r < t.rows.size(); ++r) {
      if (r > 0) out << ',';
      strings(t.rows[r]);
    }
    out << "]}";
  }
  out << ']';
}

// "notice": what the map leaves out, when it does.
void writeNotice(const DrawingView& view, DataOut& out) {
  if (!view.notice.empty()) out << ",\"notice\":" << jsonText(view.notice);
}

void writeData(const Graph& g, const DrawingView& view, std::ostream& stream) {
  DataOut out(stream);
  const PageNodes page{g, g.nodes()};
  out << "{\"title\":" << jsonText(view.title) << ',';
  writeNodes(page, view, out);
  writeLegend(page, view, out);
  writePanel(page, view, out);
  writeLinks(page, view, out);
  writeSummary(view, out);
  writeNotice(view, out);
  out << '}';
  out.flush();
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

// The map's own files, in the order scripts.txt gives, one after the other in one element.
void writeScripts(std::ostream& out) {
  const std::string order = resource("scripts.txt");
  for (size_t at = 0, end; at < order.size(); at = end + 1) {
    end = std::min(order.find('\n', at), order.size());
    if (end == at) continue;
    const std::string name = order.substr(at, end - at);
    out << "/* " << name << " */\n" << inertScript(resource(("scripts/" + name).c_str())) << '\n';
  }
}

}  // namespace

void writeHtmlMap(const Graph& g, std::ostream& out, const DrawingView& view) {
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
      writeScripts(out);
    else if (marker == "DATA")
      writeData(g, view, out);
  });
}

}  // namespace nrv
