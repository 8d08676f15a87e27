// Names for the communities of a co-author network that say who and what they are.
#pragma once

#include <string>
#include <vector>

#include "bibnet/coauthorship.h"

namespace nrv {
class Graph;
}

namespace bibnet {

/// The words of a title as compared between communities: TeX read as text, case folded, words of
/// three letters or more that are no English, German or French stop word.
std::vector<std::string> titleWords(const std::string& title);

/// Sets string "community label" on every author of `network` whose "community" is above 0: its
/// two authors with most papers, then the three words of its papers' titles that are most its
/// own (a word's share of the community's papers, weighed by how rare it is in the whole
/// bibliography: tf-idf), as "Ann Lee, Bob Cy: graphs, drawing, layout". `papers` says which
/// publications each author has, and their titles; without them the label names the authors
/// only.
void nameCommunities(nrv::Graph& network, const AuthorPapers& papers, unsigned threads = 0);

}  // namespace bibnet
