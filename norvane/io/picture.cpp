// Pictures of a graph: SVG (textures embedded as data: URIs) and PNG through Qt's painter.
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <ostream>
#include <pugixml.hpp>
#include <unordered_map>

#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/io/drawing.h"
#include "norvane/io/drawingview.h"
#include "norvane/io/escape.h"
#include "norvane/io/export.h"
#include "norvane/io/textures.h"
#include "norvane/io/xmlvalues.h"

namespace nrv {
namespace {

// Everything a picture shows, in pixels, with y pointing down.
struct Scene {
  // One node ready to draw. The centre and `r` are in pixels; `r` is the radius of a circle and
  // half the side of a square. addNodes fills the fields in this order by aggregate
  // initialisation, so a field moved or inserted here must be moved there too.
  struct Node {
    double x, y, r;
    Color color;
    int shape;
    std::string title;  // the whole label, as a tooltip
    std::string label;  // what is written beside the node; empty where it would overlap
    double fontSize;
    int labelPosition;
    int texture;  // index into textures, or -1
  };
  // The ends are node centres, already in pixels. For a loop both ends are the same point, and the
  // writers draw a circle instead of a line.
  struct Edge {
    double x1, y1, x2, y2;
    Color color;
    double width;
    bool loop;
  };
  double width = 0, height = 0, fontSize = 10;
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  // Node::texture holds positions in this list, so it may only be appended to while the nodes are
  // built.
  std::vector<QImage> textures;
};

// Gives a null image both when no bytes were read and when Qt cannot decode them; TextureCache
// tests for that.
QImage loadTexture(const std::string& path) {
  QImage image;
  const std::string bytes = readTexture(path);
  if (!bytes.empty())
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                       static_cast<int>(bytes.size()));
  return image;
}

// Labels in order of node size, each kept only where it overlaps no label kept before it; the
// width of a text is estimated from its length, as an SVG is measured only by its viewer.
void chooseLabels(Scene& s);

// The extent of the finite positions.
struct Bounds {
  // All four stay 0 when no node has a finite position, which makes the span 0; frameFor and
  // layoutUnit both cope with that.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  double span() const { return std::max(maxX - minX, maxY - minY); }
};

Bounds boundsOf(const Graph& g, const LayoutProperty& where) {
  Bounds b;
  bool first = true;
  for (node n : g.nodes()) {
    Coord c = where.getNodeValue(n);
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) continue;
    // The first finite point seeds all four limits. Starting from the zeros instead would pull the
    // origin into a layout lying between, say, 100 and 110.
    if (first) {
      b.minX = b.maxX = c.x;
      b.minY = b.maxY = c.y;
      first = false;
    }
    b.minX = std::min<double>(b.minX, c.x), b.maxX = std::max<double>(b.maxX, c.x);
    b.minY = std::min<double>(b.minY, c.y), b.maxY = std::max<double>(b.maxY, c.y);
  }
  return b;
}

// The layout length drawn as one edge: the median edge length, or without edges the nodes'
// average spacing.
double layoutUnit(const Graph& g, const LayoutProperty& where, double span) {
  std::vector<double> lengths;
  for (edge e : g.edges()) {
    Coord d = where.getNodeValue(g.source(e)) - where.getNodeValue(g.target(e));
    double len = std::hypot(d.x, d.y);
    // Loops and edges between coinciding nodes have length 0; counting them could bring the median
    // down to 0, by which frameFor divides.
    if (len > 0 && std::isfinite(len)) lengths.push_back(len);
  }
  if (!lengths.empty()) {
    // Only the middle element has to be in its sorted place. For an even count it is the upper of
    // the two: lengths 1, 2, 3, 10 give 3.
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    return lengths[lengths.size() / 2];
  }
  // 100 nodes over a span of 50 give a unit of 5. With no span at all the result is 1, so the
  // caller's division still works.
  return span > 0 ? span / std::sqrt(std::max<double>(1, static_cast<double>(g.numberOfNodes())))
                  : 1;
}

// From layout coordinates to pixels, and the sizes that go with the scale.
struct Frame {
  Bounds bounds;
  double scale, radius, margin;
  // The topmost layout point, at maxY, lands at y = margin. With minX 0, scale 2 and margin 50, an
  // x of 10 becomes 70. A coordinate that is not finite is put on the margin, so that no NaN or
  // infinity reaches the output.
  std::pair<double, double> at(const Coord& c) const {
    double x = std::isfinite(c.x) ? margin + (c.x - bounds.minX) * scale : margin;
    double y =
        std::isfinite(c.y) ? margin + (bounds.maxY - c.y) * scale : margin;  // y grows upward
    return {x, y};
  }
};

// Edges of about 60 pixels between nodes of 10 pixels' radius, shrunk together when that makes
// the picture too big for a viewer. Sets the scene's size and font.
Frame frameFor(const Graph& g, const LayoutProperty& where, Scene& s) {
  // Example: a median edge of 2 and a span of 400 give scale 30 and 12000 pixels, so shrink is
  // 0.5. The final scale is 15, the radius 5, the font 5.5 and the margin 11 + 39.6 + 10 = 60.6.
  // The limit of 6000 is for the layout's span; the margins come on top.
  const double kEdge = 60, kRadius = 10, kMaxCanvas = 6000;
  Frame f;
  f.bounds = boundsOf(g, where);
  const double span = f.bounds.span();
  double scale = kEdge / layoutUnit(g, where, span);
  // A span of 0 fails the comparison, so the division by it is not reached.
  double shrink = span * scale > kMaxCanvas ? kMaxCanvas / (span * scale) : 1;
  f.scale = scale * shrink;
  // The radius and the font have lower limits, so in a strongly shrunk picture they stop shrinking
  // while the distances go on.
  f.radius = std::max(1.5, kRadius * shrink);
  s.fontSize = std::clamp(f.radius * 1.1, 3.0, 12.0);
  // The first term is the radius of the largest node, 0.4 + 1.8 times f.radius in addNodes, so
  // that such a node on the border is not cut off. Change the two together. The rest leaves room
  // for text.
  f.margin = 2.2 * f.radius + 4 * 1.8 * s.fontSize + 10;
  s.width = (f.bounds.maxX - f.bounds.minX) * f.scale + 2 * f.margin;
  s.height = (f.bounds.maxY - f.bounds.minY) * f.scale + 2 * f.margin;
  return f;
}

// Each texture path read once; -1 for those that cannot be drawn.
class TextureCache {
 public:
  // Keeps a reference, so the vector must outlive the cache.
  explicit TextureCache(std::vector<QImage>& textures) : textures_(textures) {}
  // A path that failed is remembered as -1 as well, so a broken texture shared by many nodes is
  // tried once.
  int indexOf(const std::string& path) {
    auto it = index_.find(path);
    if (it == index_.end()) {
      QImage image = loadTexture(path);
      int index = -1;
      if (!image.isNull()) {
        index = static_cast<int>(textures_.size());
        textures_.push_back(image);
      }
      it = index_.emplace(path, index).first;
    }
    return it->second;
  }

 private:
  std::vector<QImage>& textures_;
  std::map<std::string, int> index_;
};

// The nodes in pixels; their places by node id go to `at` for the edges.
void addNodes(const Graph& g, const DrawingView& view, const LayoutProperty& where, const Frame& f,
              Scene& s, std::vector<std::pair<double, double>>& at) {
  // Each of these properties may be absent; the null pointer then selects the fallback below:
  // gray, a circle, a centred label, no texture.
  const auto* color = findProperty<ColorProperty>(g, "viewColor");
  const auto* labelPos = findProperty<IntegerProperty>(g, "viewLabelPosition");
  const auto* shape = findProperty<IntegerProperty>(g, "viewShape");
  const auto* texture = findProperty<StringProperty>(g, "viewTexture");
  // Sizes grow with the square root of what the view counts, so that area follows the count.
  const std::vector<double> size = view.sizeValues(g);
  // Starting at 1 keeps the division below away from zero. If no size reaches 1, even the largest
  // node stays under the full radius.
  double largest = 1;
  for (node n : g.nodes()) largest = std::max(largest, size[n.id]);
  TextureCache textures(s.textures);
  // Indexed by node id, not by place in the node list, hence sized by the id bound.
  at.assign(g.nodeIdBound(), {f.margin, f.margin});
  for (node n : g.nodes()) {
    const auto [x, y] = f.at(where.getNodeValue(n));
    at[n.id] = {x, y};
    // A node of size 25 where the largest has 100 gets r = 0.5: its radius is 1.3 times f.radius
    // and its font 1.175 times the scene's.
    const double r = std::sqrt(size[n.id] / largest);
    Scene::Node item{x,
                     y,
                     f.radius * (0.4 + 1.8 * r),
                     color ? color->getNodeValue(n) : Color::Gray,
                     shape ? shape->getNodeValue(n) : Circle,
                     view.label(g, n),
                     "",
                     s.fontSize * (0.85 + 0.65 * r),
                     labelPos ? labelPos->getNodeValue(n) : LabelCenter,
                     -1};
    // An empty path means no texture and is not looked up.
    if (texture && !texture->getNodeValue(n).empty())
      item.texture = textures.indexOf(texture->getNodeValue(n));
    s.nodes.push_back(std::move(item));
  }
}

// The edges between the nodes' places, wider for heavier weights.
void addEdges(const Graph& g, const std::vector<std::pair<double, double>>& at, Scene& s) {
  const auto* color = findProperty<ColorProperty>(g, "viewColor");
  const std::vector<double> relative = relativeWeights(g);
  for (edge e : g.edges()) {
    // Relies on addNodes having filled `at` for the same graph.
    auto a = at[g.source(e).id], b = at[g.target(e).id];
    // Without relative weights each edge is 1 pixel wide, and the empty vector is not indexed.
    // Otherwise a relative weight of 0.5 gives 1.6.
    const double width = relative.empty() ? 1 : 0.6 + 2 * relative[e.id];
    s.edges.push_back({a.first, a.second, b.first, b.second,
                       color ? color->getEdgeValue(e) : Color::Gray, width,
                       g.source(e) == g.target(e)});
  }
}

// The order matters: the frame needs the positions, addNodes needs the frame and the font size
// that frameFor stores in the scene, addEdges needs the places from addNodes, and chooseLabels
// needs the final radii and titles. The positions live in a local property, whose constructor
// takes a non-const graph.
Scene buildScene(const Graph& g, const DrawingView& view) {
  Scene s;
  LayoutProperty where(const_cast<Graph*>(&g));
  drawingPositions(g, where);
  const Frame frame = frameFor(g, where, s);
  std::vector<std::pair<double, double>> at;
  addNodes(g, view, where, frame, s, at);
  addEdges(g, at, s);
  chooseLabels(s);
  return s;
}

// Where a label goes for the host's label positions. Returns the anchor and the text alignment
// ("middle", "start", "end").
std::pair<std::pair<double, double>, const char*> labelAnchor(const Scene::Node& n) {
  // The y returned is the text's baseline. For a node at (100, 100) with radius 10 and font 10, a
  // top label sits at 87 and a bottom one at 120. The 0.35 lowers the baseline so that the text
  // looks centred on the node. chooseLabels and both writers call this, so the space tested for
  // overlap is where the text is drawn.
  const double font = n.fontSize;
  switch (n.labelPosition) {
    case LabelTop:
      return {{n.x, n.y - n.r - 0.3 * font}, "middle"};
    case LabelBottom:
      return {{n.x, n.y + n.r + font}, "middle"};
    case LabelLeft:
      return {{n.x - n.r - 0.3 * font, n.y + 0.35 * font}, "end"};
    case LabelRight:
      return {{n.x + n.r + 0.3 * font, n.y + 0.35 * font}, "start"};
    default:
      return {{n.x, n.y + 0.35 * font}, "middle"};
  }
}

// The ellipsis counts towards this length.
constexpr size_t kLabelLength = 40;

// The first kLabelLength characters of valid UTF-8 text, with an ellipsis when cut; `count` is
// told how many characters the result has.
std::string shortened(const std::string& text, size_t& count) {
  count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character. Skipping them keeps `i` on the first byte
    // of a character below, so the cut never splits one.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // At the 40th character, look whether more follow. A text of exactly 40 is kept whole, while
    // one of 41 becomes 39 characters and the ellipsis.
    if (count == kLabelLength - 1) {
      size_t rest = 0;
      for (size_t j = i; j < text.size(); ++j)
        rest += (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80;
      if (rest > 1) {
        count = kLabelLength;
        return text.substr(0, i) + "\xE2\x80\xA6";
      }
    }
    ++count;
  }
  return text;
}

void chooseLabels(Scene& s) {
  std::vector<size_t> order(s.nodes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // A stable sort keeps nodes of equal radius in scene order, so the same graph gives the same
  // labels each time.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return s.nodes[a].r > s.nodes[b].r; });
  struct Rect {
    double x0, y0, x1, y1;
  };
  // Kept labels by the grid cells they touch.
  const double cell = 160;
  std::unordered_map<long long, std::vector<Rect>> grid;
  // Different cells can share a key, for example (1, 0) and (0, 1000003). That only adds
  // rectangles to compare, since the overlap test uses real coordinates.
  auto key = [](long long cx, long long cy) { return cx * 1000003LL + cy; };
  for (size_t k : order) {
    Scene::Node& n = s.nodes[k];
    if (n.title.empty()) continue;
    size_t count = 0;
    // Shortened after xmlText, so that the count is that of the characters really written.
    std::string text = shortened(io::xmlText(n.title), count);
    // An average character is taken as 0.62 of the font size wide: 20 characters at size 10 make
    // 124 pixels.
    const double w = 0.62 * n.fontSize * static_cast<double>(count), font = n.fontSize;
    auto anchor = labelAnchor(n);
    // Turns the anchor into the left edge of the text, according to its alignment.
    double x0 = anchor.first.first;
    if (std::string(anchor.second) == "middle")
      x0 -= w / 2;
    else if (std::string(anchor.second) == "end")
      x0 -= w;
    const Rect box{x0, anchor.first.second - 0.95 * font, x0 + w, anchor.first.second + 0.3 * font};
    // floor, not truncation, so that coordinates below 0 get cells of their own: -10 falls in cell
    // -1. A box from x = 150 to 274 touches columns 0 and 1.
    const long long cx0 = static_cast<long long>(std::floor(box.x0 / cell)),
                    cx1 = static_cast<long long>(std::floor(box.x1 / cell)),
                    cy0 = static_cast<long long>(std::floor(box.y0 / cell)),
                    cy1 = static_cast<long long>(std::floor(box.y1 / cell));
    bool free = true;
    // Two overlapping boxes share a point and therefore a cell, so searching the cells of this box
    // finds each conflict. `free` in both loop conditions ends the search, as the break leaves
    // just the innermost loop.
    for (long long cx = cx0; cx <= cx1 && free; ++cx)
      for (long long cy = cy0; cy <= cy1 && free; ++cy) {
        auto it = grid.find(key(cx, cy));
        if (it == grid.end()) continue;
        for (const Rect& r : it->second)
          if (r.x0 < box.x1 && box.x0 < r.x1 && r.y0 < box.y1 && box.y0 < r.y1) {
            free = false;
            break;
          }
      }
    // A node that loses here keeps its empty label and takes up no space; its title still serves
    // as the SVG tooltip.
    if (!free) continue;
    for (long long cx = cx0; cx <= cx1; ++cx)
      for (long long cy = cy0; cy <= cy1; ++cy) grid[key(cx, cy)].push_back(box);
    n.label = std::move(text);
  }
}

std::string num(double v) { return fixedText(v, 2); }

// Alpha is left out, as the SVG carries it in separate opacity attributes. 255, 128, 0 gives
// #ff8000.
std::string rgb(const Color& c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

// Encodes in memory, for embedding in an SVG as well as for the PNG itself. writePng treats an
// empty result as failure.
QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

namespace {

// Each picture embedded once, drawn by reference.
void svgTextures(pugi::xml_node defs, const Scene& s) {
  for (size_t k = 0; k < s.textures.size(); ++k) {
    const QImage& image = s.textures[k];
    pugi::xml_node symbol = defs.append_child("symbol");
    // The number is the index in Scene::textures, by which svgNodes refers to it. pugixml copies
    // attribute values, so passing the c_str() of a temporary is fine here and below.
    symbol.append_attribute("id") = ("texture" + std::to_string(k)).c_str();
    // The symbol's coordinates are the image's own pixels, which lets each reference scale it to
    // the size of its node.
    symbol.append_attribute("viewBox") =
        ("0 0 " + std::to_string(image.width()) + " " + std::to_string(image.height())).c_str();
    pugi::xml_node img = symbol.append_child("image");
    img.append_attribute("width") = image.width();
    img.append_attribute("height") = image.height();
    img.append_attribute("xlink:href") =
        ("data:image/png;base64," + pngBytes(image).toBase64().toStdString()).c_str();
  }
}

void svgEdges(pugi::xml_node svg, const Scene& s) {
  pugi::xml_node edges = svg.append_child("g");
  // Inherited by the loops, which would otherwise be filled black discs.
  edges.append_attribute("fill") = "none";
  for (const Scene::Edge& e : s.edges) {
    pugi::xml_node line;
    if (e.loop) {
      line = edges.append_child("circle");
      // The circle is shifted right and up by its own radius: with font size 11, a loop on a node
      // at (100, 100) is centred at (111, 89). writePng uses the same geometry.
      line.append_attribute("cx") = num(e.x1 + s.fontSize).c_str();
      line.append_attribute("cy") = num(e.y1 - s.fontSize).c_str();
      line.append_attribute("r") = num(s.fontSize).c_str();
    } else {
      line = edges.append_child("line");
      line.append_attribute("x1") = num(e.x1).c_str();
      line.append_attribute("y1") = num(e.y1).c_str();
      line.append_attribute("x2") = num(e.x2).c_str();
      line.append_attribute("y2") = num(e.y2).c_str();
    }
    line.append_attribute("stroke") = rgb(e.color).c_str();
    line.append_attribute("stroke-width") = num(e.width).c_str();
    // Edges are drawn at 70% of their own alpha, so that crossings and dense parts stay readable:
    // 255 gives 0.70 and 128 gives 0.35.
    line.append_attribute("stroke-opacity") = num(e.color.a / 255.0 * 0.7).c_str();
  }
}

void svgNodes(pugi::xml_node svg, const Scene& s) {
  pugi::xml_node nodes = svg.append_child("g");
  nodes.append_attribute("stroke") = "#333333";
  nodes.append_attribute("stroke-width") = "0.5";
  for (const Scene::Node& n : s.nodes) {
    pugi::xml_node shape;
    // Every shape other than Square is drawn as a circle.
    if (n.shape == Square) {
      shape = nodes.append_child("rect");
      shape.append_attribute("x") = num(n.x - n.r).c_str();
      shape.append_attribute("y") = num(n.y - n.r).c_str();
      shape.append_attribute("width") = num(2 * n.r).c_str();
      shape.append_attribute("height") = num(2 * n.r).c_str();
    } else {
      shape = nodes.append_child("circle");
      shape.append_attribute("cx") = num(n.x).c_str();
      shape.append_attribute("cy") = num(n.y).c_str();
      shape.append_attribute("r") = num(n.r).c_str();
    }
    shape.append_attribute("fill") = rgb(n.color).c_str();
    if (n.color.a != 255) shape.append_attribute("fill-opacity") = num(n.color.a / 255.0).c_str();
    if (!n.title.empty()) shape.append_child("title").text() = io::xmlText(n.title).c_str();
    // Appended after the shape, so it is painted on top of it, in the square that encloses the
    // node.
    if (n.texture >= 0) {
      pugi::xml_node use = nodes.append_child("use");
      use.append_attribute("xlink:href") = ("#texture" + std::to_string(n.texture)).c_str();
      use.append_attribute("x") = num(n.x - n.r).c_str();
      use.append_attribute("y") = num(n.y - n.r).c_str();
      use.append_attribute("width") = num(2 * n.r).c_str();
      use.append_attribute("height") = num(2 * n.r).c_str();
    }
  }
}

void svgLabels(pugi::xml_node svg, const Scene& s) {
  pugi::xml_node labels = svg.append_child("g");
  labels.append_attribute("font-family") = "DejaVu Sans, Verdana, sans-serif";
  labels.append_attribute("font-size") = num(s.fontSize).c_str();
  labels.append_attribute("fill") = "#000000";
  for (const Scene::Node& n : s.nodes) {
    if (n.label.empty()) continue;
    auto anchor = labelAnchor(n);
    pugi::xml_node text = labels.append_child("text");
    text.append_attribute("x") = num(anchor.first.first).c_str();
    text.append_attribute("y") = num(anchor.first.second).c_str();
    text.append_attribute("text-anchor") = anchor.second;
    // The group carries the scene's font size; a label states its own only when it differs
    // noticeably.
    if (std::abs(n.fontSize - s.fontSize) > 0.05)
      text.append_attribute("font-size") = num(n.fontSize).c_str();
    // Already passed through xmlText in chooseLabels, unlike the title.
    text.text() = n.label.c_str();
  }
}

}  // namespace

void writeSvg(const Graph& g, std::ostream& out, const DrawingView& view) {
  const Scene s = buildScene(g, view);
  pugi::xml_document doc;
  pugi::xml_node svg = doc.append_child("svg");
  svg.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
  svg.append_attribute("xmlns:xlink") = "http://www.w3.org/1999/xlink";
  svg.append_attribute("version") = "1.1";
  // A viewBox without width and height leaves the displayed size to the viewer.
  svg.append_attribute("viewBox") = ("0 0 " + num(s.width) + " " + num(s.height)).c_str();
  svgTextures(svg.append_child("defs"), s);
  pugi::xml_node background = svg.append_child("rect");
  background.append_attribute("width") = "100%";
  background.append_attribute("height") = "100%";
  background.append_attribute("fill") = "white";
  // SVG paints in document order: background, edges, nodes, then labels, so edges end beneath the
  // nodes and text stays on top.
  svgEdges(svg, s);
  svgNodes(svg, s);
  svgLabels(svg, s);
  io::CrEscapingWriter writer(out);
  // Raw format adds no indentation or line breaks, hence the newline written afterwards. Without a
  // declaration, XML is read as UTF-8, which is what is saved.
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  out << "\n";
}

void writePng(const Graph& g, std::ostream& out, const DrawingView& view) {
  // Text needs Qt's font database, which exists only with a GUI application object; one made
  // here lives for this call only, since tearing it down among static destructors crashes.
  std::unique_ptr<QGuiApplication> app;
  // An application object made by the host is used as it is.
  if (QCoreApplication::instance() == nullptr) {
    // The offscreen platform works without a display; a platform chosen in the environment is
    // respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they must stay valid as long as it
    // lives; statics do.
    static int argc = 1;
    static char name[] = "norvane";
    static char* argv[] = {name, nullptr};
    // Start-up chatter (a missing XDG_RUNTIME_DIR) is no concern of a command line tool.
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // `app` is declared before the image, painter and font, so it is destroyed after them, also
    // when an exception is thrown.
    app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
  }
  Scene s = buildScene(g, view);
  // Rounded up so that a last partial pixel is kept: 1000.2 becomes 1001.
  QImage image(static_cast<int>(std::ceil(s.width)), static_cast<int>(std::ceil(s.height)),
               QImage::Format_ARGB32);
  // QImage reports a size it cannot allocate by being null, and nothing could be painted on it.
  if (image.isNull()) throw io_error("picture too large");
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (const Scene::Edge& e : s.edges) {
    QColor c(e.color.r, e.color.g, e.color.b, static_cast<int>(e.color.a * 0.7));
    p.setPen(QPen(c, e.width));
    p.setBrush(Qt::NoBrush);
    if (e.loop)
      p.drawEllipse(QPointF(e.x1 + s.fontSize, e.y1 - s.fontSize), s.fontSize, s.fontSize);
    else
      p.drawLine(QPointF(e.x1, e.y1), QPointF(e.x2, e.y2));
  }
  p.setPen(QPen(QColor(0x33, 0x33, 0x33), 0.5));
  for (const Scene::Node& n : s.nodes) {
    p.setBrush(QColor(n.color.r, n.color.g, n.color.b, n.color.a));
    QRectF box(n.x - n.r, n.y - n.r, 2 * n.r, 2 * n.r);
    if (n.shape == Square)
      p.drawRect(box);
    else
      p.drawEllipse(box);
    if (n.texture >= 0) p.drawImage(box, s.textures[n.texture]);
  }
  QFont font("DejaVu Sans");
  p.setPen(Qt::black);
  for (const Scene::Node& n : s.nodes) {
    if (n.label.empty()) continue;
    // Qt accepts only whole pixel sizes above 0, so the size is rounded and kept at 1 or more.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(n.fontSize))));
    p.setFont(font);
    auto anchor = labelAnchor(n);
    QString text = QString::fromUtf8(n.label.c_str());
    // Here the real font is measured, whereas chooseLabels worked with an estimate. drawText
    // starts at the left end of the baseline, so the alignment is worked out by hand.
    double w = p.fontMetrics().horizontalAdvance(text);
    double x = anchor.first.first;
    if (std::string(anchor.second) == "middle")
      x -= w / 2;
    else if (std::string(anchor.second) == "end")
      x -= w;
    p.drawText(QPointF(x, anchor.first.second), text);
  }
  // Painting must be finished before the image is encoded.
  p.end();
  QByteArray bytes = pngBytes(image);
  if (bytes.isEmpty()) throw io_error("picture cannot be encoded");
  out.write(bytes.constData(), bytes.size());
}

}  // namespace nrv
