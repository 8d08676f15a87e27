// What the drawings of a graph (pictures and the map) share: where nodes go, how big they are
// and what their labels say.
#pragma once

#include <string>
#include <vector>

namespace nrv {

class Graph;
class LayoutProperty;
struct node;

/// Fills `out` with the graph's "viewLayout" when it has positions; otherwise lays the graph out
/// with FM3Layout::kName into `out` alone (the graph is not changed), or puts the nodes on a circle
/// when no layout algorithm is registered.
void drawingPositions(const Graph& graph, LayoutProperty& out);

/// What a node's size shows, by node id: "papers" when the graph has that property (a co-author
/// network), else the node's degree.
std::vector<double> sizeValues(const Graph& graph);

/// Whether the graph has "papers" for sizeValues().
bool sizedByPapers(const Graph& graph);

/// Whether a node is a publication of an authors-and-publications graph: it has a key or a title.
bool isPublication(const Graph& graph, node n);

/// The text a drawing shows for a node: a publication's title without BibTeX's protective
/// braces, else "viewLabel", else "name".
std::string displayLabel(const Graph& graph, node n);

}  // namespace nrv
