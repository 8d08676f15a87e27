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
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <ostream>
#include <pugixml.hpp>
#include <unordered_map>

#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/graph/valuetext.h"
#include "norvane/io/drawing.h"
#include "norvane/io/drawingview.h"
#include "norvane/io/escape.h"
#include "norvane/io/export.h"
#include "norvane/io/textures.h"
#include "norvane/io/xmlvalues.h"

namespace nrv {
namespace {

// Everything a picture shows, in pixels, with y pointing down: the drawing on the left, the
// legend in a column on its right.
struct Scene {
  struct Node {
    // Centre and radius in pixels; a square uses `r` as half its side, so both shapes fill the
    // same box.
    double x, y, r;
    Color color;
    int shape;
    std::string title;  // the whole label, as a tooltip
    // Stays empty until chooseLabels finds room for it, while `title` keeps the text either way.
    std::string label;  // what is written beside the node; empty where it would overlap
    int labelPosition;
    int texture;                    // index into textures, or -1
    double labelX = 0, labelY = 0;  // the label's anchor, moved inside the drawing
    const char* anchor = "middle";  // the label's alignment at it
  };
  struct Edge {
    // The centres of the two end nodes; for a loop they are equal and the drawing uses the first
    // one.
    double x1, y1, x2, y2;
    Color color;
    double width;
    bool loop;
  };
  struct LegendRow {
    Color color;
    std::string text;
    bool swatch = true;
  };
  // frameFor replaces these defaults; `fontSize` then also serves as the radius and the offset of
  // loops.
  double width = 0, height = 0, fontSize = 10;
  double drawingWidth = 0;  // the legend's column starts here
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  std::vector<QImage> textures;
  std::string legendHeading;
  std::vector<LegendRow> legend;
  // `legendWidth` is the whole column, including a gap at the right edge: the box itself is drawn
  // kLegendPad narrower. It stays 0 without a legend, so the drawing then gets the full width.
  double legendX = 0, legendY = 0, legendWidth = 0, legendHeight = 0;
};

// Sizes in pixels of a picture 1920 pixels wide, as a slide shows it; an SVG scales them all
// alike.
constexpr double kPictureWidth = 1920, kPictureHeight = 1080, kLabelFont = 18, kLegendFont = 18,
                 kLegendLine = 1.5 * kLegendFont, kLegendPad = 14, kSwatch = 14,
                 kCharWidth = 0.62;  // of the font size, DejaVu Sans's widest common letters
// The row limit covers named groups; the "more" note, the row of nodes without a group and the
// disc area note come on top of it. The length is in characters, ellipsis included.
constexpr size_t kLegendRows = 12, kLegendLength = 44;

// Gives a null image when there are no bytes or Qt cannot decode them; TextureCache turns that
// into -1.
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
  // All zero when no node has a finite position, which makes span() 0 and leads the callers to
  // their fallback scale and unit.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  double span() const { return std::max(maxX - minX, maxY - minY); }
};

Bounds boundsOf(const Graph& g, const LayoutProperty& where) {
  Bounds b;
  bool first = true;
  for (node n : g.nodes()) {
    Coord c = where.getNodeValue(n);
    // One infinite or NaN coordinate would spoil the scale for the whole picture, so such a node
    // has no say here; Frame::at still gives it a place.
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) continue;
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
    // Loops and edges between nodes at the same place have length 0 and would pull the median
    // down, so they are left out, as are lengths that are not finite.
    if (len > 0 && std::isfinite(len)) lengths.push_back(len);
  }
  if (!lengths.empty()) {
    // Only the middle element has to be in its sorted place, so a full sort is spared. With an
    // even number of lengths it is the upper middle one: 1, 2, 3, 10 gives 3.
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    return lengths[lengths.size() / 2];
  }
  // For example, 25 nodes over a span of 100 give 100 / 5 = 20. The 1 for a zero span keeps the
  // result positive.
  return span > 0 ? span / std::sqrt(std::max<double>(1, static_cast<double>(g.numberOfNodes())))
                  : 1;
}

// From layout coordinates to pixels, and the disc radii that go with the scale.
struct Frame {
  Bounds bounds;
  // `scale` is pixels per layout unit, `left` and `top` are the pixels of minX and maxY, and
  // `least` and `most` bound the disc radii.
  double scale, left, top, least, most;
  std::pair<double, double> at(const Coord& c) const {
    // Each axis falls back on its own, so a node with only x unusable still keeps its height. With
    // maxY 10, scale 2 and top 40, a y of 10 lands on pixel 40 and a y of 0 on pixel 60.
    double x = std::isfinite(c.x) ? left + (c.x - bounds.minX) * scale : left;
    double y = std::isfinite(c.y) ? top + (bounds.maxY - c.y) * scale : top;  // y grows upward
    return {x, y};
  }
};

// The drawing fits the picture's width beside the legend and a slide's height; discs grow with
// the length of an edge drawn, within what stays visible and apart. Sets the scene's size.
Frame frameFor(const Graph& g, const LayoutProperty& where, Scene& s) {
  Frame f;
  f.bounds = boundsOf(g, where);
  const double spanX = f.bounds.maxX - f.bounds.minX, spanY = f.bounds.maxY - f.bounds.minY;
  const double margin = 40;
  // Reads the legend's width, and further down its height, so addLegend must have run on the scene
  // before.
  s.drawingWidth = kPictureWidth - s.legendWidth;
  const double roomX = s.drawingWidth - 2 * margin, roomY = kPictureHeight - 2 * margin;
  double scale = 1;
  // An axis without extent sets no limit, so the other one decides; with neither, the scale stays
  // 1. Spans of 200 by 50 without a legend give min(1840 / 200, 1000 / 50) = 9.2.
  if (spanX > 0 || spanY > 0)
    scale = std::min(spanX > 0 ? roomX / spanX : HUGE_VAL, spanY > 0 ? roomY / spanY : HUGE_VAL);
  f.scale = scale;
  const double edge = layoutUnit(g, where, f.bounds.span()) * scale;
  // An edge drawn 20 pixels long gives radii from 2.4 to 12, one of 100 pixels the upper limits 4
  // and 20. The ranges of the two clamps do not meet, so `least` stays below `most`.
  f.most = std::clamp(0.6 * edge, 6.0, 20.0);
  f.least = std::clamp(0.12 * edge, 1.0, 4.0);
  s.fontSize = kLabelFont;
  s.width = kPictureWidth;
  // The height follows the drawing, so a flat graph makes a low picture: a span of 50 at scale 9.2
  // gives 460 + 80 = 540 pixels. The legend's box with its padding sets the minimum.
  s.height = std::max(spanY * scale + 2 * margin, s.legendHeight + 2 * kLegendPad);
  // Whatever room the scale leaves over on an axis is split evenly, which centres the drawing
  // beside the legend.
  f.left = margin + (roomX - spanX * scale) / 2;
  f.top = (s.height - spanY * scale) / 2;
  s.legendX = s.drawingWidth;
  s.legendY = kLegendPad;
  return f;
}

// Each texture path read once; -1 for those that cannot be drawn.
class TextureCache {
 public:
  // Keeps a reference to the scene's vector, which must outlive the cache. Images are only
  // appended, so an index handed out stays valid.
  explicit TextureCache(std::vector<QImage>& textures) : textures_(textures) {}
  int indexOf(const std::string& path) {
    auto it = index_.find(path);
    if (it == index_.end()) {
      QImage image = loadTexture(path);
      int index = -1;
      if (!image.isNull()) {
        index = static_cast<int>(textures_.size());
        textures_.push_back(image);
      }
      // Failures are stored as well, so a path that cannot be loaded is tried once and not again
      // for each node that names it.
      it = index_.emplace(path, index).first;
    }
    return it->second;
  }

 private:
  std::vector<QImage>& textures_;
  std::map<std::string, int> index_;
};

// Where a label goes for the host's label positions. Returns the anchor and the text alignment
// ("middle", "start", "end").
std::pair<std::pair<double, double>, const char*> labelAnchor(const Scene::Node& n) {
  // The y returned is the text's baseline. Labels beside or on the disc go 0.35 of the font size
  // below its centre, which puts the middle of the letters about level with it.
  const double font = kLabelFont;
  switch (n.labelPosition) {
    case LabelTop:
      return {{n.x, n.y - n.r - 0.3 * font}, "middle"};
    case LabelBottom:
      return {{n.x, n.y + n.r + font}, "middle"};
    case LabelLeft:
      return {{n.x - n.r - 0.3 * font, n.y + 0.35 * font}, "end"};
    case LabelRight:
      return {{n.x + n.r + 0.3 * font, n.y + 0.35 * font}, "start"};
    // Takes the centre position and also any value that is none of the four above.
    default:
      return {{n.x, n.y + 0.35 * font}, "middle"};
  }
}

constexpr size_t kLabelLength = 40;

// The first `limit` characters of valid UTF-8 text, with an ellipsis when cut; `count` is
// told how many characters the result has.
std::string shortened(const std::string& text, size_t& count, size_t limit = kLabelLength) {
  count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so skipping them counts characters and
    // makes every cut fall on a character's first byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // One place is kept for the ellipsis, but it is used only if more than one character remains.
    // With a limit of 4, "abcde" becomes "abc" and the ellipsis, while "abcd" is kept whole. The
    // limit must be at least 1, or the subtraction wraps around.
    if (count == limit - 1) {
      size_t rest = 0;
      for (size_t j = i; j < text.size(); ++j)
        rest += (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80;
      if (rest > 1) {
        count = limit;
        return text.substr(0, i) + "\xE2\x80\xA6";
      }
    }
    ++count;
  }
  return text;
}

// The nodes in pixels; their places by node id go to `at` for the edges.
void addNodes(const Graph& g, const DrawingView& view, const LayoutProperty& where, const Frame& f,
              Scene& s, std::vector<std::pair<double, double>>& at) {
  const auto* color = findProperty<ColorProperty>(g, "viewColor");
  const auto* labelPos = findProperty<IntegerProperty>(g, "viewLabelPosition");
  const auto* shape = findProperty<IntegerProperty>(g, "viewShape");
  const auto* texture = findProperty<StringProperty>(g, "viewTexture");
  // Sizes grow with the square root of what the view counts, so that area follows the count.
  const std::vector<double> size = view.sizeValues(g);
  // Starting at 1 avoids a division by zero when all sizes are 0, and keeps sizes that are all
  // below 1 from being blown up to the largest disc.
  double largest = 1;
  for (node n : g.nodes()) largest = std::max(largest, size[n.id]);
  TextureCache textures(s.textures);
  // Indexed by node id, not by position, so it spans the whole id range even where ids have gaps.
  at.assign(g.nodeIdBound(), {f.left, f.top});
  for (node n : g.nodes()) {
    const auto [x, y] = f.at(where.getNodeValue(n));
    at[n.id] = {x, y};
    // Between 0 and 1, negative sizes counting as 0. A size of 25 where the largest is 100 gives
    // 0.5, so with radii from 4 to 20 the disc gets 12.
    const double r = std::sqrt(std::max(0.0, size[n.id]) / largest);
    Scene::Node item{x,
                     y,
                     f.least + (f.most - f.least) * r,
                     color ? color->getNodeValue(n) : Color::Gray,
                     shape ? shape->getNodeValue(n) : Circle,
                     view.label(g, n),
                     "",
                     labelPos ? labelPos->getNodeValue(n) : LabelCenter,
                     -1};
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
    // addNodes must have filled `at` before, since the ids are used as indexes without a check.
    auto a = at[g.source(e).id], b = at[g.target(e).id];
    // No relative weights means one plain width for all edges; otherwise a relative weight of 0.5
    // gives a width of 1.6 pixels.
    const double width = relative.empty() ? 1 : 0.6 + 2 * relative[e.id];
    s.edges.push_back({a.first, a.second, b.first, b.second,
                       color ? color->getEdgeValue(e) : Color::Gray, width,
                       g.source(e) == g.target(e)});
  }
}

// Gives each colour its own number to serve as a map key: opaque red is 0xff0000ff.
uint32_t packed(const Color& c) {
  return (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a;
}

std::string countText(double v) {
  // Only whole numbers from 0 up to 1e15 reach the cast, which keeps it in range; NaN fails the
  // first comparison and goes to the one-decimal form with fractions and negatives.
  return v == std::floor(v) && v >= 0 && v < 1e15 ? groupedText(static_cast<size_t>(v))
                                                  : fixedText(v, 1);
}

// `longest` gathers the greatest length in characters over all rows and later sets the box's
// width. The text is made fit for XML before it is cut, so the count is that of the text shown.
void addLegendRow(Scene& s, size_t& longest, Color c, const std::string& text, bool swatch) {
  size_t count = 0;
  std::string shown = shortened(io::xmlText(text), count, kLegendLength);
  longest = std::max(longest, count);
  s.legend.push_back({c, std::move(shown), swatch});
}

// The first grouping the nodes' own colours show (a palette's colours are the map's), or none.
const DrawingView::Grouping* colouredGrouping(const Graph& g, const DrawingView& view) {
  // Groups are looked up by node id, so a grouping shorter than the id bound is passed over;
  // groupRows relies on this for its unchecked indexing. The pointer returned points into the
  // view.
  for (const DrawingView::Grouping& gr : view.groupings)
    if (!gr.palette && gr.groups.size() >= g.nodeIdBound()) return &gr;
  return nullptr;
}

// The nodes of each row of a grouping, the last row those without a group, and the colour
// most of them have, the first met among equals.
struct GroupRows {
  // Both vectors have one entry more than the grouping has names; the last stands for the nodes
  // without a group.
  std::vector<size_t> count;
  std::vector<Color> colour;
};

GroupRows groupRows(const Graph& g, const DrawingView::Grouping& grouping) {
  const auto* color = findProperty<ColorProperty>(g, "viewColor");
  const size_t rows = grouping.names.size();
  // With three names, group 1 goes to row 1, while -1 or 7 goes to row 3, the extra one. A group
  // of -2 is skipped by the loops below and is counted nowhere.
  auto rowOf = [&](int k) {
    return k >= 0 && static_cast<size_t>(k) < rows ? static_cast<size_t>(k) : rows;
  };
  GroupRows r{std::vector<size_t>(rows + 1, 0), std::vector<Color>(rows + 1, Color::Gray)};
  std::vector<std::map<uint32_t, size_t>> colours(rows + 1);
  for (node n : g.nodes()) {
    const int k = grouping.groups[n.id];
    if (k == -2) continue;
    const size_t row = rowOf(k);
    const Color c = color ? color->getNodeValue(n) : Color::Gray;
    // The row's first node sets a provisional colour, which the pass below replaces only if
    // another colour is more frequent.
    if (++r.count[row] == 1) r.colour[row] = c;
    ++colours[row][packed(c)];
  }
  for (size_t row = 0; row <= rows; ++row) {
    size_t most = 0;
    for (const auto& [c, n] : colours[row]) most = std::max(most, n);
    // The map is ordered by colour value and cannot tell which colour was met first. If the first
    // node's colour has the top count, it is the answer; an empty row passes here too, with 0
    // equal to 0.
    if (colours[row][packed(r.colour[row])] == most) continue;
    // Walks the nodes again in their order up to the first with a top colour. For red, blue,
    // green, blue, green the top count is 2, red has 1, and blue wins because it is met before
    // green.
    for (node n : g.nodes()) {
      const int k = grouping.groups[n.id];
      if (k == -2 || rowOf(k) != row) continue;
      const Color c = color ? color->getNodeValue(n) : Color::Gray;
      if (colours[row][packed(c)] == most) {
        r.colour[row] = c;
        break;
      }
    }
  }
  return r;
}

// The heading and rows of a grouping, the largest first when it orders by count.
void addGroupingRows(const Graph& g, const DrawingView::Grouping& grouping, Scene& s,
                     size_t& longest) {
  const GroupRows r = groupRows(g, grouping);
  const size_t rows = grouping.names.size();
  // Rows without nodes are dropped here, so they take none of the limited places and are not
  // counted in the "more" note.
  std::vector<size_t> order;
  for (size_t row = 0; row < rows; ++row)
    if (r.count[row] > 0) order.push_back(row);
  if (grouping.byCount)
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return r.count[a] > r.count[b]; });
  std::string heading = grouping.name;
  // Raises an ASCII letter only; a first byte of a longer UTF-8 character is outside the range and
  // stays as it is.
  if (!heading.empty() && heading[0] >= 'a' && heading[0] <= 'z') heading[0] -= 'a' - 'A';
  s.legendHeading = io::xmlText(heading);
  longest = std::max(longest, heading.size());
  // With 15 groups the first 12 get rows and the note below says "and 3 more".
  for (size_t k = 0; k < order.size() && k < kLegendRows; ++k)
    addLegendRow(s, longest, r.colour[order[k]],
                 grouping.names[order[k]] + " (" + groupedText(r.count[order[k]]) + ")", true);
  if (order.size() > kLegendRows)
    addLegendRow(s, longest, Color::Gray,
                 "and " + groupedText(order.size() - kLegendRows) + " more", false);
  // An empty `noneName` means that nodes without a group are not mentioned. Their row comes last
  // whatever its count.
  if (r.count[rows] > 0 && !grouping.noneName.empty())
    addLegendRow(s, longest, r.colour[rows],
                 grouping.noneName + " (" + groupedText(r.count[rows]) + ")", true);
}

// What the discs' areas count, and their range.
void addSizeRow(const Graph& g, const DrawingView& view, Scene& s, size_t& longest) {
  // Without nodes `least` would stay infinite; returning here also lets the legend stay empty when
  // no grouping gave rows.
  if (g.numberOfNodes() == 0) return;
  const std::vector<double> size = view.sizeValues(g);
  double least = HUGE_VAL, most = 0;
  for (node n : g.nodes()) least = std::min(least, size[n.id]), most = std::max(most, size[n.id]);
  // The range is left out when all sizes are equal, as "3 to 3" would tell nothing.
  addLegendRow(s, longest, Color::Gray,
               "Disc area: " + view.sizeLegend +
                   (most > least ? " (" + countText(least) + " to " + countText(most) + ")" : ""),
               false);
}

// The legend: the rows of the grouping the nodes' colours show and what the discs' areas count,
// in a box as wide as its longest text allows.
void addLegend(const Graph& g, const DrawingView& view, Scene& s) {
  size_t longest = 0;
  if (const DrawingView::Grouping* grouping = colouredGrouping(g, view))
    addGroupingRows(g, *grouping, s, longest);
  addSizeRow(g, view, s, longest);
  // Width and height then stay 0, which frameFor takes as no legend column.
  if (s.legend.empty()) return;
  // A longest text of 20 characters gives 28 + 14 + 10 + 0.62 * 18 * 20 = 275.2 pixels. Rows end
  // at 44 characters, about 543 pixels, so only a long heading can reach the limit of 600.
  s.legendWidth = std::min(600.0, 2 * kLegendPad + kSwatch + 10 +
                                      kCharWidth * kLegendFont * static_cast<double>(longest));
  s.legendHeight = 2 * kLegendPad + (s.legendHeading.empty() ? 0 : kLegendLine) +
                   kLegendLine * static_cast<double>(s.legend.size());
}

// The baseline of the legend's row `k`; -1: its heading.
double legendBaseline(const Scene& s, int k) {
  // With the legend at y 14 the first line's baseline is 48.25. A heading takes it and moves row 0
  // to 75.25, and `k` = -1 leads back to 48.25, so -1 makes sense only when there is a heading.
  const double first = s.legendY + kLegendPad + 0.75 * kLegendLine;
  return first + (s.legendHeading.empty() ? 0 : kLegendLine) + kLegendLine * k;
}

Scene buildScene(const Graph& g, const DrawingView& view) {
  Scene s;
  LayoutProperty where(const_cast<Graph*>(&g));
  drawingPositions(g, where);
  // The steps build on each other: the legend's size decides the room for the drawing, the frame
  // places the nodes, the nodes' places give the edges their ends, and the labels need the final
  // radii, places and picture height.
  addLegend(g, view, s);
  const Frame frame = frameFor(g, where, s);
  std::vector<std::pair<double, double>> at;
  addNodes(g, view, where, frame, s, at);
  addEdges(g, at, s);
  chooseLabels(s);
  return s;
}

// A label's box: its text's width estimated from its number of characters, as an SVG is measured
// only by its viewer.
struct Rect {
  // y points down, so `y0` is the upper side; the overlap test needs x0 <= x1 and y0 <= y1.
  double x0, y0, x1, y1;
};

Rect labelBox(double x, double y, const char* anchor, size_t characters) {
  const double w = kCharWidth * kLabelFont * static_cast<double>(characters);
  // `x` is the middle, the end or the start of the text, depending on the anchor. Ten characters
  // around x 100 are estimated at 111.6 pixels and reach from 44.2 to 155.8.
  const double x0 = std::strcmp(anchor, "middle") == 0 ? x - w / 2
                    : std::strcmp(anchor, "end") == 0  ? x - w
                                                       : x;
  return {x0, y - 0.95 * kLabelFont, x0 + w, y + 0.3 * kLabelFont};
}

void chooseLabels(Scene& s) {
  std::vector<size_t> order(s.nodes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Larger discs claim room first. A stable sort keeps nodes of equal size in graph order, so ties
  // are settled the same way each time.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return s.nodes[a].r > s.nodes[b].r; });
  // Kept labels by the grid cells they touch.
  const double cell = 160;
  // A new label is compared only with those in its own cells instead of with all labels kept so
  // far. A box is stored in each cell it touches, so no overlap is missed.
  std::unordered_map<long long, std::vector<Rect>> grid;
  // Two cells that shared a key would merely share a list: the boxes in it are compared exactly,
  // so the result would not change.
  auto key = [](long long cx, long long cy) { return cx * 1000003LL + cy; };
  for (size_t k : order) {
    Scene::Node& n = s.nodes[k];
    if (n.title.empty()) continue;
    size_t count = 0;
    std::string text = shortened(io::xmlText(n.title), count);
    auto [at, anchor] = labelAnchor(n);
    Rect box = labelBox(at.first, at.second, anchor, count);
    // A label that would leave the drawing moves back in, beside the legend.
    const double edge = 4;
    double dx = 0, dy = 0;
    // In a drawing 1920 wide, a box from 1880 to 1930 gets dx = 1916 - 1930 = -14. The left side
    // is checked with that shift included.
    if (box.x1 > s.drawingWidth - edge) dx = s.drawingWidth - edge - box.x1;
    if (box.x0 + dx < edge) dx = edge - box.x0;
    if (box.y0 < edge) dy = edge - box.y0;
    if (box.y1 + dy > s.height - edge) dy = s.height - edge - box.y1;
    // Too wide to fit between both margins, so no shift can help; the node keeps its tooltip
    // alone.
    if (box.x1 - box.x0 > s.drawingWidth - 2 * edge) continue;
    box = {box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy};
    // A box from x 150 to 330 touches the columns 0, 1 and 2. The cells are taken after the shift,
    // as the box is compared and stored in its final place.
    const long long cx0 = static_cast<long long>(std::floor(box.x0 / cell)),
                    cx1 = static_cast<long long>(std::floor(box.x1 / cell)),
                    cy0 = static_cast<long long>(std::floor(box.y0 / cell)),
                    cy1 = static_cast<long long>(std::floor(box.y1 / cell));
    bool free = true;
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
    // A label turned down leaves before its box is stored, so it blocks no later one.
    if (!free) continue;
    for (long long cx = cx0; cx <= cx1; ++cx)
      for (long long cy = cy0; cy <= cy1; ++cy) grid[key(cx, cy)].push_back(box);
    n.label = std::move(text);
    // The anchor moves by the same shift as the box, so its alignment stays valid.
    n.labelX = at.first + dx;
    n.labelY = at.second + dy;
    n.anchor = anchor;
  }
}

std::string num(double v) { return fixedText(v, 2); }

// Alpha is not part of the text; edges and nodes write it as a separate opacity attribute.
std::string rgb(const Color& c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

// The result is empty when Qt cannot encode the image, which writePng checks.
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
    // The id carries the index in Scene::textures, and svgNodes builds its references from the
    // same number, so the two must change together.
    symbol.append_attribute("id") = ("texture" + std::to_string(k)).c_str();
    // The viewBox in image pixels lets each `use` scale the picture to its own disc size.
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
  // Without this a loop's circle would be filled with black, the SVG default.
  edges.append_attribute("fill") = "none";
  for (const Scene::Edge& e : s.edges) {
    pugi::xml_node line;
    if (e.loop) {
      line = edges.append_child("circle");
      // A loop is a circle up and to the right of its node; paintEdges uses the same geometry, so
      // both formats agree.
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
    // Edges are drawn at 70% of their own opacity: alpha 255 gives 0.70 and 128 gives 0.35.
    line.append_attribute("stroke-opacity") = num(e.color.a / 255.0 * 0.7).c_str();
  }
}

void svgNodes(pugi::xml_node svg, const Scene& s) {
  pugi::xml_node nodes = svg.append_child("g");
  nodes.append_attribute("stroke") = "#333333";
  nodes.append_attribute("stroke-width") = "0.5";
  for (const Scene::Node& n : s.nodes) {
    pugi::xml_node shape;
    // Every other shape value is drawn as a circle.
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
    // Added after the shape, so the texture is painted over the fill.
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
  labels.append_attribute("class") = "labels";
  labels.append_attribute("font-family") = "DejaVu Sans, Verdana, sans-serif";
  labels.append_attribute("font-size") = num(kLabelFont).c_str();
  labels.append_attribute("fill") = "#000000";
  // A white halo keeps a label readable over links and discs.
  labels.append_attribute("stroke") = "#ffffff";
  labels.append_attribute("stroke-width") = "3";
  labels.append_attribute("stroke-linejoin") = "round";
  // The stroke goes under the fill; in the usual order the 3 pixel halo would cover much of the
  // letters.
  labels.append_attribute("paint-order") = "stroke";
  for (const Scene::Node& n : s.nodes) {
    if (n.label.empty()) continue;
    pugi::xml_node text = labels.append_child("text");
    text.append_attribute("x") = num(n.labelX).c_str();
    text.append_attribute("y") = num(n.labelY).c_str();
    // The anchor holds SVG's own keywords, so it can be written as it is; paintLabels has to
    // interpret it.
    text.append_attribute("text-anchor") = n.anchor;
    text.text() = n.label.c_str();
  }
}

void svgLegend(pugi::xml_node svg, const Scene& s) {
  if (s.legend.empty()) return;
  pugi::xml_node legend = svg.append_child("g");
  legend.append_attribute("class") = "legend";
  legend.append_attribute("font-family") = "DejaVu Sans, Verdana, sans-serif";
  legend.append_attribute("font-size") = num(kLegendFont).c_str();
  pugi::xml_node frame = legend.append_child("rect");
  frame.append_attribute("x") = num(s.legendX).c_str();
  frame.append_attribute("y") = num(s.legendY).c_str();
  // Leaves a gap of kLegendPad between the box and the picture's right edge.
  frame.append_attribute("width") = num(s.legendWidth - kLegendPad).c_str();
  frame.append_attribute("height") = num(s.legendHeight).c_str();
  frame.append_attribute("fill") = "#ffffff";
  frame.append_attribute("stroke") = "#cccccc";
  const double textX = s.legendX + kLegendPad + kSwatch + 10;
  if (!s.legendHeading.empty()) {
    pugi::xml_node heading = legend.append_child("text");
    heading.append_attribute("class") = "legend-heading";
    heading.append_attribute("x") = num(s.legendX + kLegendPad).c_str();
    heading.append_attribute("y") = num(legendBaseline(s, -1)).c_str();
    heading.append_attribute("font-weight") = "bold";
    heading.text() = s.legendHeading.c_str();
  }
  for (size_t k = 0; k < s.legend.size(); ++k) {
    const Scene::LegendRow& row = s.legend[k];
    const double y = legendBaseline(s, static_cast<int>(k));
    pugi::xml_node g = legend.append_child("g");
    g.append_attribute("class") = row.swatch ? "legend-row" : "legend-note";
    if (row.swatch) {
      pugi::xml_node disc = g.append_child("circle");
      disc.append_attribute("cx") = num(s.legendX + kLegendPad + kSwatch / 2).c_str();
      // `y` is the text's baseline, so the disc is raised 6.3 pixels to sit level with the middle
      // of the letters.
      disc.append_attribute("cy") = num(y - 0.35 * kLegendFont).c_str();
      disc.append_attribute("r") = num(kSwatch / 2).c_str();
      disc.append_attribute("fill") = rgb(row.color).c_str();
      disc.append_attribute("stroke") = "#333333";
      disc.append_attribute("stroke-width") = "0.5";
    }
    pugi::xml_node text = g.append_child("text");
    // A note has no disc and starts at the left, in line with the heading.
    text.append_attribute("x") = num(row.swatch ? textX : s.legendX + kLegendPad).c_str();
    text.append_attribute("y") = num(y).c_str();
    text.append_attribute("fill") = row.swatch ? "#000000" : "#555555";
    text.text() = row.text.c_str();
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
  // Only a viewBox and no fixed width or height, so a viewer can scale the picture to the space it
  // has.
  svg.append_attribute("viewBox") = ("0 0 " + num(s.width) + " " + num(s.height)).c_str();
  svgTextures(svg.append_child("defs"), s);
  pugi::xml_node background = svg.append_child("rect");
  background.append_attribute("width") = "100%";
  background.append_attribute("height") = "100%";
  background.append_attribute("fill") = "white";
  // SVG paints in document order: edges lie under the nodes, and labels and the legend come on top
  // of both.
  svgEdges(svg, s);
  svgNodes(svg, s);
  svgLabels(svg, s);
  svgLegend(svg, s);
  io::CrEscapingWriter writer(out);
  // Raw format adds no indentation or line breaks between elements. Without a declaration a reader
  // assumes UTF-8, which is what is written here.
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  out << "\n";
}

namespace {

// Text needs Qt's font database, which exists only with a GUI application object; one made
// here lives for one picture only, since tearing it down among static destructors crashes.
std::unique_ptr<QGuiApplication> guiApplicationIfNone() {
  // A host that already runs an application keeps it, and the caller gets null and owns nothing.
  if (QCoreApplication::instance() != nullptr) return nullptr;
  // The offscreen platform needs no display; a platform set by the user is respected.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt keeps references to argc and argv for as long as the application lives, so they cannot be
  // locals of this function.
  static int argc = 1;
  static char name[] = "norvane";
  static char* argv[] = {name, nullptr};
  // Start-up chatter (a missing XDG_RUNTIME_DIR) is no concern of a command line tool.
  QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  auto app = std::make_unique<QGuiApplication>(argc, argv);
  // Messages are silenced during construction only; the earlier handler is back before any drawing
  // starts.
  qInstallMessageHandler(previous);
  return app;
}

void paintEdges(QPainter& p, const Scene& s) {
  for (const Scene::Edge& e : s.edges) {
    // The same 70% as in the SVG, cut to a whole number: alpha 255 gives 178.
    QColor c(e.color.r, e.color.g, e.color.b, static_cast<int>(e.color.a * 0.7));
    p.setPen(QPen(c, e.width));
    p.setBrush(Qt::NoBrush);
    if (e.loop)
      p.drawEllipse(QPointF(e.x1 + s.fontSize, e.y1 - s.fontSize), s.fontSize, s.fontSize);
    else
      p.drawLine(QPointF(e.x1, e.y1), QPointF(e.x2, e.y2));
  }
}

void paintNodes(QPainter& p, const Scene& s) {
  p.setPen(QPen(QColor(0x33, 0x33, 0x33), 0.5));
  for (const Scene::Node& n : s.nodes) {
    p.setBrush(QColor(n.color.r, n.color.g, n.color.b, n.color.a));
    QRectF box(n.x - n.r, n.y - n.r, 2 * n.r, 2 * n.r);
    if (n.shape == Square)
      p.drawRect(box);
    else
      p.drawEllipse(box);
    // Qt scales the image to the box, over the shape just drawn.
    if (n.texture >= 0) p.drawImage(box, s.textures[n.texture]);
  }
}

void paintLabels(QPainter& p, const Scene& s) {
  QFont font("DejaVu Sans");
  // Pixels rather than points, so that the text has the size the scene was laid out for whatever
  // the image's resolution.
  font.setPixelSize(static_cast<int>(kLabelFont));
  p.setFont(font);
  const QPen halo(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  for (const Scene::Node& n : s.nodes) {
    if (n.label.empty()) continue;
    QString text = QString::fromUtf8(n.label.c_str());
    // The text is aligned by its measured width, while chooseLabels reserved room by an estimate,
    // so the two may differ a little.
    double w = p.fontMetrics().horizontalAdvance(text);
    double x = n.labelX;
    if (std::strcmp(n.anchor, "middle") == 0)
      x -= w / 2;
    else if (std::strcmp(n.anchor, "end") == 0)
      x -= w;
    // As an outline the text can be stroked with the halo first and filled afterwards, which
    // matches the paint order of the SVG labels.
    QPainterPath path;
    path.addText(QPointF(x, n.labelY), font, text);
    p.strokePath(path, halo);
    p.fillPath(path, Qt::black);
  }
}

void paintLegend(QPainter& p, const Scene& s) {
  if (s.legend.empty()) return;
  QFont legendFont("DejaVu Sans");
  legendFont.setPixelSize(static_cast<int>(kLegendFont));
  p.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(s.legendX, s.legendY, s.legendWidth - kLegendPad, s.legendHeight));
  if (!s.legendHeading.empty()) {
    QFont bold = legendFont;
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QPointF(s.legendX + kLegendPad, legendBaseline(s, -1)),
               QString::fromUtf8(s.legendHeading.c_str()));
  }
  // The heading may have left the bold font set, so the rows' font is set after it.
  p.setFont(legendFont);
  for (size_t k = 0; k < s.legend.size(); ++k) {
    const Scene::LegendRow& row = s.legend[k];
    const double y = legendBaseline(s, static_cast<int>(k));
    double x = s.legendX + kLegendPad;
    if (row.swatch) {
      p.setPen(QPen(QColor(0x33, 0x33, 0x33), 0.5));
      p.setBrush(QColor(row.color.r, row.color.g, row.color.b));
      p.drawEllipse(QPointF(x + kSwatch / 2, y - 0.35 * kLegendFont), kSwatch / 2, kSwatch / 2);
      // Only rows with a disc are indented, by the same amount as `textX` in the SVG legend.
      x += kSwatch + 10;
    }
    p.setPen(row.swatch ? QColor(Qt::black) : QColor(0x55, 0x55, 0x55));
    p.drawText(QPointF(x, y), QString::fromUtf8(row.text.c_str()));
  }
}

}  // namespace

void writePng(const Graph& g, std::ostream& out, const DrawingView& view) {
  // Declared first so that it is destroyed last, after the image, the painter and the fonts that
  // depend on it.
  const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
  const Scene s = buildScene(g, view);
  // Rounded up, so that a scene 540.2 pixels high gets 541 rows and loses nothing at the edge.
  QImage image(static_cast<int>(std::ceil(s.width)), static_cast<int>(std::ceil(s.height)),
               QImage::Format_ARGB32);
  // Qt gives a null image when it cannot allocate one of this size.
  if (image.isNull()) throw io_error("picture too large");
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The same order as in writeSvg, so that the same things lie on top in both formats.
  paintEdges(p, s);
  paintNodes(p, s);
  paintLabels(p, s);
  paintLegend(p, s);
  // Painting is finished before the image is read for encoding.
  p.end();
  QByteArray bytes = pngBytes(image);
  // The whole picture is encoded in memory first, so on a failure nothing has reached `out`.
  if (bytes.isEmpty()) throw io_error("picture cannot be encoded");
  out.write(bytes.constData(), bytes.size());
}

}  // namespace nrv
