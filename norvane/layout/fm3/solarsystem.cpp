// Solar-system partitioning, the coarse graph of systems and placement of planets and moons.
#include "norvane/layout/fm3/solarsystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nrv {
namespace fm3 {

namespace {
constexpr unsigned kNone = std::numeric_limits<unsigned>::max();
constexpr double kPi = 3.14159265358979323846;
}  // namespace

SolarSystems partition(const LevelGraph& g, Random& random) {
  const unsigned n = g.numberOfNodes();
  SolarSystems s;
  s.system.assign(n, kNone);
  s.role.assign(n, SolarSystems::Moon);
  s.parent.assign(n, kNone);
  s.sunDistance.assign(n, 0.0);

  std::vector<unsigned> order(n);
  for (unsigned v = 0; v < n; ++v) order[v] = v;
  for (unsigned v = n; v > 1; --v) std::swap(order[v - 1], order[random.below(v)]);
  // A leaf as sun makes its neighbour a planet and the neighbour's other leaves moons, which
  // scatters fans; leaves are therefore the last candidates.
  std::stable_partition(order.begin(), order.end(),
                        [&](unsigned v) { return g.offset[v + 1] - g.offset[v] > 1; });

  // A node next to a planet may not become a sun: that keeps suns at distance >= 3.
  std::vector<char> blocked(n, 0);
  unsigned systems = 0;
  for (unsigned sun : order) {
    if (s.system[sun] != kNone || blocked[sun]) continue;
    const unsigned id = systems++;
    s.system[sun] = id;
    s.role[sun] = SolarSystems::Sun;
    s.parent[sun] = sun;
    for (unsigned k = g.offset[sun]; k < g.offset[sun + 1]; ++k) {
      const unsigned planet = g.target[k];
      if (s.system[planet] != kNone) continue;
      s.system[planet] = id;
      s.role[planet] = SolarSystems::Planet;
      s.parent[planet] = sun;
      s.sunDistance[planet] = g.length[k];
      for (unsigned kk = g.offset[planet]; kk < g.offset[planet + 1]; ++kk)
        blocked[g.target[kk]] = 1;
    }
  }
  for (unsigned moon = 0; moon < n; ++moon) {
    if (s.system[moon] != kNone) continue;
    double best = std::numeric_limits<double>::infinity();
    for (unsigned k = g.offset[moon]; k < g.offset[moon + 1]; ++k) {
      const unsigned planet = g.target[k];
      if (s.role[planet] != SolarSystems::Planet) continue;
      const double d = s.sunDistance[planet] + g.length[k];
      if (d < best) {
        best = d;
        s.parent[moon] = planet;
      }
    }
    // Every node left over is blocked, so it has a neighbouring planet.
    s.system[moon] = s.system[s.parent[moon]];
    s.sunDistance[moon] = best;
  }

  // Members by system (counting sort), then coarse edges with a marker per system.
  std::vector<unsigned> start(systems + 1, 0);
  for (unsigned v = 0; v < n; ++v) ++start[s.system[v] + 1];
  for (unsigned a = 0; a < systems; ++a) start[a + 1] += start[a];
  std::vector<unsigned> members(n), fill(start.begin(), start.end() - 1);
  for (unsigned v = 0; v < n; ++v) members[fill[s.system[v]]++] = v;

  LevelGraph& c = s.coarse;
  c.offset.assign(systems + 1, 0);
  c.mass.assign(systems, 0.0);
  c.target.clear();
  c.length.clear();
  std::vector<unsigned> mark(systems, kNone), slot(systems, 0);
  std::vector<unsigned> count;
  for (unsigned a = 0; a < systems; ++a) {
    const unsigned begin = static_cast<unsigned>(c.target.size());
    for (unsigned m = start[a]; m < start[a + 1]; ++m) {
      const unsigned u = members[m];
      c.mass[a] += g.mass[u];
      for (unsigned k = g.offset[u]; k < g.offset[u + 1]; ++k) {
        const unsigned w = g.target[k], b = s.system[w];
        if (b == a) continue;
        const double len = s.sunDistance[u] + g.length[k] + s.sunDistance[w];
        if (mark[b] != a) {
          mark[b] = a;
          slot[b] = static_cast<unsigned>(c.target.size());
          c.target.push_back(b);
          c.length.push_back(0.0);
          count.push_back(0);
        }
        c.length[slot[b]] += len;
        ++count[slot[b]];
      }
    }
    for (unsigned k = begin; k < c.target.size(); ++k) c.length[k] /= count[k];
    c.offset[a + 1] = static_cast<unsigned>(c.target.size());
  }
  return s;
}

void placeFromCoarse(const LevelGraph& fine, const SolarSystems& systems, const LevelGraph& coarse,
                     const std::vector<Point>& coarsePositions, std::vector<Point>& finePositions,
                     Random& random) {
  const unsigned n = fine.numberOfNodes();
  finePositions.assign(n, Point{});
  std::vector<Point> outward(coarsePositions.size());
  for (unsigned a = 0; a + 1 < coarse.offset.size(); ++a) {
    double x = 0, y = 0;
    for (unsigned k = coarse.offset[a]; k < coarse.offset[a + 1]; ++k) {
      x += coarsePositions[coarse.target[k]].x - coarsePositions[a].x;
      y += coarsePositions[coarse.target[k]].y - coarsePositions[a].y;
    }
    outward[a] = {-x, -y};
  }
  // Parents before children: suns, then planets, then moons.
  for (int role = SolarSystems::Sun; role <= SolarSystems::Moon; ++role) {
    for (unsigned v = 0; v < n; ++v) {
      if (systems.role[v] != role) continue;
      const unsigned a = systems.system[v];
      const Point sun = coarsePositions[a];
      if (role == SolarSystems::Sun) {
        finePositions[v] = sun;
        continue;
      }
      double x = 0, y = 0;
      unsigned count = 0;
      for (unsigned k = fine.offset[v]; k < fine.offset[v + 1]; ++k) {
        const unsigned w = fine.target[k], b = systems.system[w];
        if (b == a) continue;
        const double path = systems.sunDistance[v] + fine.length[k] + systems.sunDistance[w];
        const double share = path > 0 ? systems.sunDistance[v] / path : 0.5;
        x += sun.x + share * (coarsePositions[b].x - sun.x);
        y += sun.y + share * (coarsePositions[b].y - sun.y);
        ++count;
      }
      const unsigned parent = systems.parent[v];
      const double reach = systems.sunDistance[v] - systems.sunDistance[parent];
      const double angle = 2 * kPi * random.uniform();
      if (count > 0) {
        // A little spread keeps nodes that share one line of suns apart.
        finePositions[v] = {x / count + 0.05 * reach * std::cos(angle),
                            y / count + 0.05 * reach * std::sin(angle)};
      } else if (role == SolarSystems::Moon) {
        // Outwards from the sun, in a cone, so that moons do not fold back over the system.
        const Point from = finePositions[parent];
        const double out = std::atan2(from.y - sun.y, from.x - sun.x) + (angle - kPi) / 3;
        finePositions[v] = {from.x + reach * std::cos(out), from.y + reach * std::sin(out)};
      } else {
        // Away from the neighbouring systems, where the other nodes of this one have room.
        const Point& away = outward[a];
        double dir = angle;
        if (away.x != 0 || away.y != 0) dir = std::atan2(away.y, away.x) + 0.5 * (angle - kPi);
        finePositions[v] = {sun.x + reach * std::cos(dir), sun.y + reach * std::sin(dir)};
      }
    }
  }
}

}  // namespace fm3
}  // namespace nrv
