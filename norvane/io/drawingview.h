// What the drawings of a graph (pictures, the map and the drawing formats' sizes) show of each
// node besides its position and colour. The layer that knows what a graph's nodes mean fills it;
// an empty view draws any graph by its "viewLabel" and its degrees.
#pragma once

#include <string>
#include <vector>

namespace nrv {

class Graph;
struct node;

struct DrawingView {
  /// The text shown for each node, by node id. Empty: "viewLabel".
  std::vector<std::string> labels;
  /// What a node's size shows, by node id (a count: discs grow with its square root). Empty: the
  /// node's degree, and formats with a size of their own (GEXF, VOSviewer) get none.
  std::vector<double> sizes;
  /// What the sizes count, as the map's legend and search results name it.
  std::string sizeOne = "link", sizeMany = "links", sizeLegend = "number of links";

  // What only the interactive map shows.
  std::string title;  ///< the page's heading; empty: the numbers of nodes and edges
  /// A kind per node (by node id) and the kinds' names, in the map's search and lists; the search
  /// finds nodes of the first kind only. Empty: one kind.
  std::vector<int> kinds;
  std::vector<std::string> kindNames;
  /// What the map's toggle hides: the nodes of the first kind that have no link.
  std::string isolatedName = "nodes without links";
  /// First and last year of each node, by node id (0: none), and its mean year, on which the
  /// map's time colours are drawn (0: none).
  std::vector<int> firstYear, lastYear;
  std::vector<double> meanYear;
  /// First and last year of each link, by edge id (0: none), for the map's range of years.
  std::vector<int> linkFirstYear, linkLastYear;
  /// A way to colour the nodes, with the legend's rows. The first grouping is the map's first
  /// colour scheme.
  struct Grouping {
    std::string name;         ///< what the legend's chooser says
    std::vector<int> groups;  ///< by node id: an index into `names`; -1 none; -2 not grouped (own
                              ///< colour, no row)
    std::vector<std::string> names;  ///< the rows, in the legend's order unless `byCount`
    std::string noneName;            ///< the row of nodes without a group
    bool palette = false;            ///< colours from the map's palette, else the node's own
    bool byCount = false;            ///< rows ordered by their numbers of nodes
  };
  std::vector<Grouping> groupings;
  /// Documents behind the nodes (publications of authors, say), listed in a node's panel under
  /// `documentsHeading`; a link's panel lists those its two ends share.
  struct Document {
    std::string title;
    int year = 0;
  };
  std::vector<Document> documents;
  std::vector<std::vector<unsigned>> nodeDocuments;  ///< by node id: indices into `documents`
  std::string documentsHeading = "Documents", sharedHeading = "Shared documents";
  /// A row of the side panel: its name and each node's value by node id ("": no row).
  struct Fact {
    std::string name;
    std::vector<std::string> values;
  };
  std::vector<Fact> facts;
  /// A list of the side panel for the nodes of kind `forKind`: the neighbours of kind `kind`,
  /// reached directly (weighing their link) or, when `through` is a kind, through one neighbour of
  /// that kind (weighing 1 each), ordered by weight, by year (newest first) or by label.
  struct List {
    int forKind = 0;
    std::string heading;
    int kind = 0, through = -1;
    enum Order { ByWeight, ByYear, ByLabel } order = ByLabel;
  };
  std::vector<List> lists;
  /// Figures about the whole graph in sections, the first with the two columns "Summary" and
  /// "Value"; texts as people read them ("1,942", "38.5%").
  struct Table {
    std::string heading;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
  };
  std::vector<Table> summary;
  /// What the map leaves out of the graph it is given, said above the map; empty: nothing.
  std::string notice;

  /// The label of `n`: labels[n.id], or its "viewLabel" when the view has no labels.
  std::string label(const Graph& graph, node n) const;
  /// sizes, or each node's degree, by node id.
  std::vector<double> sizeValues(const Graph& graph) const;
};

}  // namespace nrv
