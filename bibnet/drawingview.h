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
/// map's panel; a link's panel lists the joint ones, and its summary (networkSummary()).
nrv::DrawingView drawingView(const nrv::Graph& network, const AuthorPapers& papers);

}  // namespace bibnet
