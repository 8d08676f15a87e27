// Communities of a network, numbered by size, and the colours that show them.
#pragma once

namespace nrv {

struct Color;
class Graph;

namespace analysis {

/// The node property detectCommunities() sets and colorByCommunity() reads.
inline constexpr const char kCommunityProperty[] = "community";

enum class CommunityMethod { Leiden, Louvain };

struct CommunityOptions {
  CommunityMethod method = CommunityMethod::Leiden;
  /// Above 1, more and smaller communities; below 1, fewer and larger.
  double resolution = 1;
  unsigned long seed = 1;
};

/// Sets int "community" on every node: 1 for the largest community, 2 for the next, and so on
/// (equal sizes: the one holding the lowest node id first); edges weigh their "weight". Returns
/// the number of communities (0 for an empty graph).
unsigned detectCommunities(Graph& g, const CommunityOptions& options = {});

/// The colour of a community number: a fixed qualitative palette for the first ones, grey for
/// the rest and for 0 (none).
Color communityColor(int community);

/// Sets node "viewColor" from "community".
void colorByCommunity(Graph& g);

}  // namespace analysis
}  // namespace nrv
