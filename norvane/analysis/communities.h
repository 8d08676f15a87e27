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
  /// A positive finite number; anything else is std::invalid_argument.
  double resolution = 1;
  unsigned long seed = 1;
  /// Leiden keeps the best partition of this many starts, their seeds drawn from `seed`.
  unsigned starts = 10;
  /// Leiden starts run at once, on threads sharing the graph; 0: one per core the process may
  /// use. The result does not depend on it.
  unsigned threads = 0;
};

struct CommunityResult {
  unsigned communities = 0;  ///< 0 for an empty graph
  /// Of the partition found, at the resolution searched with (0 without edges).
  double modularity = 0;
};

/// Sets int "community" on every node: 1 for the largest community, 2 for the next, and so on
/// (equal sizes: the one holding the lowest node id first); edges weigh their "weight". Weights
/// that add up past the largest double are std::runtime_error.
CommunityResult detectCommunities(Graph& g, const CommunityOptions& options = {});

/// The colour of a community number: a fixed qualitative palette for the first ones, grey for
/// the rest and for 0 (none).
Color communityColor(int community);

/// Sets node "viewColor" from "community".
void colorByCommunity(Graph& g);

}  // namespace analysis
}  // namespace nrv
