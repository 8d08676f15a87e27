// Documents and element ids of the XML graph readers.
#include "norvane/io/xmlgraph.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <numeric>
#include <unordered_set>

#include "norvane/io/export.h"
#include "norvane/io/jsontext.h"

namespace nrv {
namespace io {

// Loads an XML document whole and builds a graph from the elements that a format's reader picks
// out. XmlGraphDocument keeps the text beside the parsed tree, so parse and content errors can
// point to their place in it. XmlGraphBuilder works in two steps: addNode and addEdge only queue,
// then build() makes the nodes first and the edges after them, so the document may list them in
// either order. It leaves each element paired with its new node or edge, in document order.
XmlGraphDocument::XmlGraphDocument(std::istream& in, std::string fileName)
    : text_((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
      file_(std::move(fileName)) {
  if (in.bad()) throw io_error(shownBytes(file_), 0, 0, "cannot be read");
  // A copy is parsed, so text_ keeps the original bytes for error places. The extra flag keeps
  // text made of spaces alone when it is an element's only content.
  pugi::xml_parse_result r = doc_.load_buffer(text_.data(), text_.size(),
                                              pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!r) failAt(r.offset, r.description());
  if (!root()) failAt(0, "no document element");
}

void XmlGraphDocument::fail(pugi::xml_node at, const std::string& message) const {
  // pugixml places an element at its name; the place shown is its "<".
  ptrdiff_t offset = at.offset_debug();
  // offset_debug() is negative when it knows no place; the bounds keep the index within text_, and
  // failAt turns a negative offset into 0.
  if (offset > 0 && static_cast<size_t>(offset) <= text_.size() &&
      text_[static_cast<size_t>(offset - 1)] == '<')
    --offset;
  failAt(offset, message);
}

std::string XmlGraphDocument::required(pugi::xml_node x, const char* attribute) const {
  pugi::xml_attribute a = x.attribute(attribute);
  // An empty attribute counts as missing. fail() throws, so the return below has a value.
  if (!a || !*a.value()) fail(x, std::string("<") + x.name() + "> needs \"" + attribute + "\"");
  return a.value();
}

void XmlGraphDocument::failAt(ptrdiff_t offset, const std::string& message) const {
  // Names, keys and ids are quoted from the document: what a terminal would obey is shown as
  // bytes.
  throw errorAt(shownBytes(file_), text_, offset < 0 ? 0 : static_cast<size_t>(offset),
                shownBytes(message));
}

namespace {

// The number of an id of the form <prefix><digits>, digits without leading zeros.
bool idNumber(const std::string& id, const std::string& prefix, unsigned& n) {
  if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0) return false;
  const char* first = id.data() + prefix.size();
  const char* last = id.data() + id.size();
  // "n07" is refused because it would share number 7 with "n7"; "n0" is fine.
  if (*first == '0' && last - first > 1) return false;
  std::from_chars_result r = std::from_chars(first, last, n);
  // Overflow sets ec, and trailing text as in "n1x" stops r.ptr before last.
  return r.ec == std::errc() && r.ptr == last && n != UINT_MAX;
}

}  // namespace

void XmlGraphBuilder::addNode(pugi::xml_node element, const std::string& id) {
  pendingNodes_.push_back({element, id, "", "", false});
}

void XmlGraphBuilder::addEdge(pugi::xml_node element, const std::string& id,
                              const std::string& source, const std::string& target, bool directed) {
  pendingEdges_.push_back({element, id, source, target, directed});
}

// All or nothing: either each item keeps the number in its id, or all are numbered from 0 in
// document order. Mixing the two could give one number twice.
std::vector<unsigned> XmlGraphBuilder::numbers(const std::vector<Pending>& items,
                                               const char* prefix, const char* what) const {
  std::unordered_set<std::string> seen;
  for (const Pending& p : items)
    if (!p.id.empty() && !seen.insert(p.id).second)
      doc_.fail(p.element, std::string(what) + " \"" + p.id + "\" is listed twice");
  std::vector<unsigned> out;
  out.reserve(items.size());
  unsigned n = 0;
  for (const Pending& p : items) {
    // Stopping early leaves `out` shorter than `items`, which rules out the return below.
    if (!idNumber(p.id, prefix, n)) break;
    out.push_back(n);
  }
  // Gaps between ids cost memory, so a few elements may not claim a huge id range.
  if (out.size() == items.size() && !out.empty() &&
      *std::max_element(out.begin(), out.end()) / 64 <= out.size() + 1024)
    return out;
  // A single node "n65663" keeps its number, as 65663 / 64 is 1025 and the limit is 1 + 1024;
  // "n65664" becomes 0.
  out.resize(items.size());
  std::iota(out.begin(), out.end(), 0u);
  return out;
}

void XmlGraphBuilder::build(const char* nodePrefix, const char* edgePrefix, bool directed) {
  // The first edge decides the kind and the rest must agree; the argument counts only for a graph
  // without edges.
  if (!pendingEdges_.empty()) directed = pendingEdges_.front().directed;
  for (const Pending& p : pendingEdges_)
    if (p.directed != directed)
      doc_.fail(p.element, std::string(p.directed ? "a directed" : "an undirected") +
                               " edge among " + (directed ? "directed" : "undirected") +
                               " ones: a graph of both kinds cannot be read");
  graph_.setDirected(directed);
  std::vector<unsigned> nodeIds = numbers(pendingNodes_, nodePrefix, "node");
  std::vector<size_t> order(pendingNodes_.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Creation goes by ascending number so that skipIds() only has to move forward. For ids n5 and
  // n2 the order is 1, 0, while `made` stays indexed by document position.
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return nodeIds[a] < nodeIds[b]; });
  std::unordered_map<std::string, node> byId;
  std::vector<node> made(pendingNodes_.size());
  for (size_t k : order) {
    graph_.skipIds(nodeIds[k], 0);
    made[k] = graph_.addNode();
    byId.emplace(pendingNodes_[k].id, made[k]);
  }
  for (size_t k = 0; k < made.size(); ++k)
    nodeElements_.emplace_back(pendingNodes_[k].element, made[k]);

  std::vector<unsigned> edgeIds = numbers(pendingEdges_, edgePrefix, "edge");
  order.resize(pendingEdges_.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return edgeIds[a] < edgeIds[b]; });
  std::vector<edge> madeEdges(pendingEdges_.size());
  for (size_t k : order) {
    const Pending& p = pendingEdges_[k];
    // Ends are looked up by their text id, so this also works when the nodes were renumbered.
    auto source = byId.find(p.source), target = byId.find(p.target);
    if (source == byId.end() || target == byId.end())
      doc_.fail(p.element, "edge joins \"" + (source == byId.end() ? p.source : p.target) +
                               "\", which is no node listed");
    graph_.skipIds(0, edgeIds[k]);
    madeEdges[k] = graph_.addEdge(source->second, target->second);
  }
  for (size_t k = 0; k < madeEdges.size(); ++k)
    edgeElements_.emplace_back(pendingEdges_[k].element, madeEdges[k]);
}

}  // namespace io
}  // namespace nrv
