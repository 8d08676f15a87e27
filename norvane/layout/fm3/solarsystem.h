// Coarsening by solar-system partitioning and placement of a level from the coarser one.
#ifndef NORVANE_LAYOUT_FM3_SOLARSYSTEM_H
#define NORVANE_LAYOUT_FM3_SOLARSYSTEM_H

#include <vector>

#include "norvane/layout/fm3/geometry.h"
#include "norvane/layout/fm3/levelgraph.h"

namespace nrv {
namespace fm3 {

/// One coarsening step: the graph's nodes split into solar systems, and the graph of systems.
struct SolarSystems {
  enum Role : unsigned char { Sun, Planet, Moon };

  LevelGraph coarse;                // one node per system
  std::vector<unsigned> system;     // fine node -> its system
  std::vector<Role> role;           // fine node -> its role
  std::vector<unsigned> parent;     // planet -> its sun, moon -> its planet, sun -> itself
  std::vector<double> sunDistance;  // desired distance to the sun along the parents
};

/// Partitions g into solar systems: suns drawn in random order (nodes of degree 1 last) at graph
/// distance at least 3
/// from each other, their neighbours as planets, every other node as the moon of its nearest
/// neighbouring planet. A system becomes one coarse node holding the systems' mass; systems
/// joined by edges get one coarse edge whose length is the mean over those edges of the path
/// sun - edge - sun. O(n + m).
SolarSystems partition(const LevelGraph& g, Random& random);

/// Positions the nodes of the finer graph from the positions of their systems (coarse is the
/// graph of systems): a sun where its system lies; a planet or moon, for each edge that leaves
/// its system, on the line between the two suns at the share of its sun distance in the path,
/// averaged. Without such edges, a planet goes at its desired distance from the sun, turned
/// away from the neighbouring systems, and a moon beyond its planet, away from the sun (random
/// within a cone). finePositions is resized.
void placeFromCoarse(const LevelGraph& fine, const SolarSystems& systems, const LevelGraph& coarse,
                     const std::vector<Point>& coarsePositions, std::vector<Point>& finePositions,
                     Random& random);

}  // namespace fm3
}  // namespace nrv

#endif
