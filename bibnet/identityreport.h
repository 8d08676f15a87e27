// The evidence behind each author node: how it was keyed, what it was written as, and which
// nodes may be wrong.
#pragma once

#include <iosfwd>

namespace nrv {
class Graph;
}

namespace bibnet {

/// Writes one tab-separated row per author node of the plug-in's graph (an "Authors" or
/// "Authors & Publications" graph), after the header `key label papers spellings check`:
/// "identity key"; "viewLabel"; distinct publications (in an "Authors" graph, which cannot show
/// single-author papers, the authorships of the spellings); "spellings" joined with "; "; and the
/// flags, joined with "; ":
/// - "may be several people (A, B)": the spellings write out two different first given names;
/// - "may be one person with K1, K2": another node (named by its key) has the same label, or
///   one of its spellings fits one of this node's (same family words, first names equal or
///   initials of each other at every place both have; folded as keys are).
/// Rows are sorted by family name, label and key, so that the nodes of one family stand
/// together. The first two columns, their header changed to `label<TAB>replace by` and the
/// second edited, make a thesaurus.
void writeIdentityReport(const nrv::Graph& graph, std::ostream& out);

}  // namespace bibnet
