// What the drawings of a bibliography graph or a co-author network show: titles and names as
// labels, discs sized by papers, authors and publications told apart, years, communities and
// laboratory teams, and the side panel of the map.
#pragma once

#include "bibnet/coauthorship.h"
#include "norvane/io/drawingview.h"

namespace nrv {
class Graph;
}

namespace bibnet {

/// The view of `graph`: a co-author network (it has "papers"), the plug-in's graph (publications
/// are the nodes with a key or a title), or any other graph, which gets the host's default view.
nrv::DrawingView drawingView(const nrv::Graph& graph);

/// The view of a network, with each author's publications (titles read as text, years) in the
/// map's panel; a link's panel lists the joint ones, and its summary (networkSummary()). Without
/// `withDocuments`, the publications are left for addDocuments().
nrv::DrawingView drawingView(const nrv::Graph& network, const AuthorPapers& papers,
                             bool withDocuments = true);

/// Adds to `view` the publications of the nodes `network` has now, as drawingView() would: a
/// network cut down for a map reads only the titles of the papers its authors keep; the others
/// stay empty.
void addDocuments(nrv::DrawingView& view, const nrv::Graph& network, const AuthorPapers& papers);

}  // namespace bibnet
