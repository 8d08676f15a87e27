// Reduced quadtree, multipole and local expansions, and the near-field sums.
#include "norvane/layout/fm3/multipoletree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nrv {
namespace fm3 {

namespace {

// Deepest cell; only reached by points that nearly coincide, which then interact exactly.
constexpr unsigned kMaxDepth = 60;

// Unit direction in which point i is pushed away from a point j at the same place: opposite for
// the two of them, and different for different pairs so that a heap of points spreads out.
Point separation(unsigned i, unsigned j) {
  std::uint64_t a = std::min(i, j), b = std::max(i, j);
  std::uint64_t h = (a * 0x9e3779b97f4a7c15ULL) ^ (b + 0x632be59bd9b4e019ULL + (a << 6));
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 32;
  double angle = static_cast<double>(h % 6283) / 1000.0;
  double s = i < j ? 1.0 : -1.0;
  return {s * std::cos(angle), s * std::sin(angle)};
}

}  // namespace

MultipoleTree::MultipoleTree(unsigned order, double theta, unsigned leafSize)
    : order_(std::max(1u, std::min(order, 20u))),
      theta_(std::isfinite(theta) ? std::min(0.95, std::max(0.05, theta)) : 0.5),
      leafSize_(std::max(1u, leafSize)) {
  unsigned size = 2 * order_ + 1;
  binomial_.assign(size * size, 0.0);
  for (unsigned l = 0; l < size; ++l) {
    binomial_[l * size] = 1;
    for (unsigned k = 1; k <= l; ++k)
      binomial_[l * size + k] =
          binomial_[(l - 1) * size + k - 1] + (k < l ? binomial_[(l - 1) * size + k] : 0.0);
  }
}

void MultipoleTree::build(const std::vector<Point>& points) {
  const unsigned n = static_cast<unsigned>(points.size());
  index_.resize(n);
  for (unsigned i = 0; i < n; ++i) index_[i] = i;
  cells_.clear();
  if (n == 0) return;
  std::vector<unsigned> depth;
  cells_.push_back(Cell{0, 0, 0, 0, n});
  depth.push_back(0);
  double rootExtent = 0;
  for (std::size_t c = 0; c < cells_.size(); ++c) {
    const unsigned first = cells_[c].first, count = cells_[c].count;
    double minX = points[index_[first]].x, maxX = minX;
    double minY = points[index_[first]].y, maxY = minY;
    for (unsigned k = first + 1; k < first + count; ++k) {
      const Point& p = points[index_[k]];
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    const double cx = 0.5 * (minX + maxX), cy = 0.5 * (minY + maxY);
    const double w = maxX - minX, h = maxY - minY;
    cells_[c].cx = cx;
    cells_[c].cy = cy;
    cells_[c].radius = 0.5 * std::sqrt(w * w + h * h);
    if (c == 0) {
      rootExtent = std::max(w, h);
      minDistance2_ = std::max(1e-18 * rootExtent * rootExtent, 1e-200);
    }
    if (count <= leafSize_ || depth[c] >= kMaxDepth || std::max(w, h) <= 1e-12 * rootExtent)
      continue;
    // Quadrants by two in-place partitions: first on x, then each half on y.
    auto begin = index_.begin() + first, end = begin + count;
    auto midX = std::partition(begin, end, [&](unsigned i) { return points[i].x < cx; });
    auto lowY = [&](unsigned i) { return points[i].y < cy; };
    auto midY1 = std::partition(begin, midX, lowY);
    auto midY2 = std::partition(midX, end, lowY);
    const decltype(begin) bounds[5] = {begin, midY1, midX, midY2, end};
    cells_[c].firstChild = static_cast<unsigned>(cells_.size());
    unsigned children = 0;
    for (int q = 0; q < 4; ++q) {
      unsigned size = static_cast<unsigned>(bounds[q + 1] - bounds[q]);
      if (size == 0) continue;
      cells_.push_back(Cell{0, 0, 0, static_cast<unsigned>(bounds[q] - index_.begin()), size});
      depth.push_back(depth[c] + 1);
      ++children;
    }
    cells_[c].childCount = children;
  }
}

void MultipoleTree::expand(const std::vector<Point>& points, const std::vector<double>& charges) {
  const unsigned p = order_, stride = p + 1, bsize = 2 * p + 1;
  coefficients_.assign(cells_.size() * stride, Complex{});
  std::vector<Complex> powers(stride);
  // Children follow their parents in cells_, so a backward sweep sees children first.
  for (std::size_t c = cells_.size(); c-- > 0;) {
    const Cell& cell = cells_[c];
    Complex* a = &coefficients_[c * stride];
    const Complex centre{cell.cx, cell.cy};
    if (cell.childCount == 0) {
      for (unsigned k = cell.first; k < cell.first + cell.count; ++k) {
        const unsigned i = index_[k];
        const double q = charges[i];
        const Complex d = Complex{points[i].x, points[i].y} - centre;
        a[0].re += q;
        Complex power = d;
        for (unsigned l = 1; l <= p; ++l) {
          a[l] += (-q / l) * power;
          power = power * d;
        }
      }
      continue;
    }
    for (unsigned ch = cell.firstChild; ch < cell.firstChild + cell.childCount; ++ch) {
      const Complex* b = &coefficients_[ch * stride];
      const Complex s = Complex{cells_[ch].cx, cells_[ch].cy} - centre;
      powers[0] = {1, 0};
      for (unsigned l = 1; l <= p; ++l) powers[l] = powers[l - 1] * s;
      a[0] += b[0];
      for (unsigned l = 1; l <= p; ++l) {
        Complex sum = (-1.0 / l) * (b[0] * powers[l]);
        for (unsigned k = 1; k <= l; ++k)
          sum += binomial_[(l - 1) * bsize + k - 1] * (b[k] * powers[l - k]);
        a[l] += sum;
      }
    }
  }
}

void MultipoleTree::direct(const Cell& target, const Cell& source) {
  const Charge* from = &sorted_[source.first];
  const unsigned sources = source.count;
  for (unsigned k = target.first; k < target.first + target.count; ++k) {
    const Charge pi = sorted_[k];
    double fx = 0, fy = 0;
    for (unsigned s = 0; s < sources; ++s) {
      const double ex = pi.x - from[s].x, ey = pi.y - from[s].y;
      const double d2 = ex * ex + ey * ey;
      if (d2 >= minDistance2_) {
        const double f = from[s].q / d2;
        fx += f * ex;
        fy += f * ey;
      } else if (source.first + s != k) {
        const Point dir = separation(index_[k], index_[source.first + s]);
        const double f = from[s].q / std::sqrt(minDistance2_);
        fx += f * dir.x;
        fy += f * dir.y;
      }
    }
    sortedForce_[k].x += fx;
    sortedForce_[k].y += fy;
  }
}

void MultipoleTree::farField(unsigned target, unsigned source) {
  const unsigned p = order_, stride = p + 1, bsize = 2 * p + 1;
  const Cell& t = cells_[target];
  const Cell& c = cells_[source];
  const Complex* a = &coefficients_[source * stride];
  if (t.childCount == 0 && t.count <= p) {
    // Few points take the multipole series one by one.
    const Complex centre{c.cx, c.cy};
    for (unsigned k = t.first; k < t.first + t.count; ++k) {
      const Complex u = inverse(Complex{sorted_[k].x, sorted_[k].y} - centre);
      // d/dz of a0 log(z - c) + sum a_k (z - c)^-k, by Horner in u = 1 / (z - c).
      Complex sum{0, 0};
      for (unsigned l = p; l >= 1; --l) sum = u * (sum + static_cast<double>(l) * a[l]);
      const Complex derivative = u * (a[0] - sum);
      sortedForce_[k].x += derivative.re;
      sortedForce_[k].y -= derivative.im;
    }
    return;
  }
  // The source's multipole series as a local expansion about the target's centre.
  Complex coeff[21];
  Complex upow[21];
  const Complex u = inverse(Complex{c.cx - t.cx, c.cy - t.cy});
  upow[0] = {1, 0};
  for (unsigned k = 1; k <= p; ++k) upow[k] = upow[k - 1] * u;
  for (unsigned k = 1; k <= p; ++k) coeff[k] = ((k & 1) ? -1.0 : 1.0) * (a[k] * upow[k]);
  Complex* local = &local_[target * stride];
  for (unsigned l = 1; l <= p; ++l) {
    Complex sum = (-1.0 / l) * a[0];
    for (unsigned k = 1; k <= p; ++k) sum += binomial_[(k + l - 1) * bsize + l] * coeff[k];
    local[l] += upow[l] * sum;
  }
}

void MultipoleTree::interact() {
  const unsigned p = order_, stride = p + 1, bsize = 2 * p + 1;
  local_.assign(cells_.size() * stride, Complex{});
  // Pairs of cells, target first: separated pairs meet through expansions, the rest are split,
  // the larger cell first, down to pairs of leaves that meet point by point.
  pairs_.clear();
  pairs_.push_back({0, 0});
  while (!pairs_.empty()) {
    const auto pair = pairs_.back();
    pairs_.pop_back();
    const Cell& t = cells_[pair.first];
    const Cell& c = cells_[pair.second];
    const double dx = c.cx - t.cx, dy = c.cy - t.cy;
    const double r = t.radius + c.radius;
    if (pair.first != pair.second && r * r < theta_ * theta_ * (dx * dx + dy * dy)) {
      farField(pair.first, pair.second);
    } else if (t.childCount == 0 && c.childCount == 0) {
      direct(t, c);
    } else if (c.childCount == 0 || (t.childCount != 0 && t.radius >= c.radius)) {
      for (unsigned ch = t.firstChild; ch < t.firstChild + t.childCount; ++ch)
        pairs_.push_back({ch, pair.second});
    } else {
      for (unsigned ch = c.firstChild; ch < c.firstChild + c.childCount; ++ch)
        pairs_.push_back({pair.first, ch});
    }
  }
  // Local expansions down the tree (parents come before children), then into the points.
  Complex spow[21];
  for (std::size_t c = 0; c < cells_.size(); ++c) {
    const Cell& cell = cells_[c];
    const Complex* b = &local_[c * stride];
    if (cell.childCount == 0) {
      for (unsigned k = cell.first; k < cell.first + cell.count; ++k) {
        const Complex w = Complex{sorted_[k].x - cell.cx, sorted_[k].y - cell.cy};
        Complex derivative{0, 0};
        for (unsigned l = p; l >= 1; --l)
          derivative = w * derivative + static_cast<double>(l) * b[l];
        sortedForce_[k].x += derivative.re;
        sortedForce_[k].y -= derivative.im;
      }
      continue;
    }
    for (unsigned ch = cell.firstChild; ch < cell.firstChild + cell.childCount; ++ch) {
      const Complex s{cells_[ch].cx - cell.cx, cells_[ch].cy - cell.cy};
      spow[0] = {1, 0};
      for (unsigned k = 1; k <= p; ++k) spow[k] = spow[k - 1] * s;
      Complex* out = &local_[ch * stride];
      for (unsigned k = 1; k <= p; ++k) {
        Complex sum{0, 0};
        for (unsigned l = k; l <= p; ++l) sum += binomial_[l * bsize + k] * (b[l] * spow[l - k]);
        out[k] += sum;
      }
    }
  }
}

void MultipoleTree::repulsion(const std::vector<Point>& points, const std::vector<double>& charges,
                              std::vector<Point>& force) {
  force.assign(points.size(), Point{});
  if (points.size() < 2) return;
  build(points);
  expand(points, charges);
  // Points in tree order, so that the sums over a cell read memory in sequence.
  const std::size_t n = points.size();
  sorted_.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const unsigned i = index_[k];
    sorted_[k] = {points[i].x, points[i].y, charges[i]};
  }
  sortedForce_.assign(n, Point{});
  interact();
  for (std::size_t k = 0; k < n; ++k) force[index_[k]] = sortedForce_[k];
}

}  // namespace fm3
}  // namespace nrv
