// The figures a bibliometric report gives first about a co-author network: its publications,
// authors and their collaboration, its components, its most productive authors and communities.
#pragma once

#include <iosfwd>
#include <vector>

#include "bibnet/coauthorship.h"
#include "norvane/io/drawingview.h"

namespace nrv {
class Graph;
}

namespace bibnet {

/// The sections of the summary of `network` (made with `papers`, which may be empty, as for a
/// saved network: then the figures that need the publications are left out):
/// - "Summary" (Summary, Value): publications with an author in the network; authors; their
///   authorships (the sum of "papers"); single-author papers and their share; the collaboration
///   index (the mean number of authors of the multi-author papers, every author of a paper
///   counted, filtered out or not); links; mean co-authors (the mean degree); components; the
///   largest one's authors and share of the authors.
/// - "Most productive authors" (Author, Papers): the ten with most papers, ties by label.
/// - "Communities" (Community, Name, Authors, Papers), when any author has a "community" above
///   0: each community by number; Papers counts its distinct publications and is left out
///   without `papers`.
/// Counts are grouped ("1,942"), shares percentages with one decimal, means with two.
std::vector<nrv::DrawingView::Table> networkSummary(const nrv::Graph& network,
                                                    const AuthorPapers& papers);

/// Writes the sections as tab-separated UTF-8: each its header row (its columns) and its rows,
/// an empty line between sections. Tabs and line breaks inside a text become spaces.
void writeSummary(const std::vector<nrv::DrawingView::Table>& sections, std::ostream& out);

}  // namespace bibnet
