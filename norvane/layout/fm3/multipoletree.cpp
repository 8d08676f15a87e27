// Reduced quadtree, multipole and local expansions, and the near-field sums.
#include "norvane/layout/fm3/multipoletree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "norvane/layout/fm3/parallel.h"

namespace nrv {
namespace fm3 {

namespace {

// Deepest cell; only reached by points that nearly coincide, which then interact exactly.
constexpr unsigned kMaxDepth = 60;

// A task's cell holds at most the larger of these many points and the points / kTasks: enough
// tasks for every thread to find work, few enough that the work above them stays small.
constexpr unsigned kTaskPoints = 128;
constexpr unsigned kTasks = 64;

// Points per chunk of the loops over points.
constexpr std::size_t kChunk = 4096;
// A depth of the large cells is sorted by all threads from this many chunks on.
constexpr std::size_t kSharedPieces = 4;

// Fewer points are handled by one thread: the others would spend more time waking up than
// working.
constexpr std::size_t kParallelPoints = 4096;
// Sorting points into the tree moves much memory for little arithmetic; shared out, its loops
// wait on other cores' caches as well, so it pays only for many points.
constexpr std::size_t kParallelBuildPoints = 32768;

// Two leaves with more pairs than this (only heaps of points at one place make them) share
// their target points out over the threads.
constexpr std::size_t kSharedDirectPairs = std::size_t(1) << 20;

constexpr unsigned kNoTask = ~0u;

// The directions of separation: angles of a thousandth of a radian, worked out once.
constexpr unsigned kAngles = 6283;
const std::vector<Point>& directions() {
  static const std::vector<Point> table = [] {
    std::vector<Point> t(kAngles);
    for (unsigned k = 0; k < kAngles; ++k) {
      const double angle = static_cast<double>(k) / 1000.0;
      t[k] = {std::cos(angle), std::sin(angle)};
    }
    return t;
  }();
  return table;
}

// Unit direction in which point i is pushed away from a point j at the same place: opposite for
// the two of them, and different for different pairs so that a heap of points spreads out.
Point separation(const Point* table, unsigned i, unsigned j) {
  std::uint64_t a = std::min(i, j), b = std::max(i, j);
  std::uint64_t h = (a * 0x9e3779b97f4a7c15ULL) ^ (b + 0x632be59bd9b4e019ULL + (a << 6));
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 32;
  const Point& d = table[h % kAngles];
  return i < j ? d : Point{-d.x, -d.y};
}

template <class Bounds>
void merge(Bounds& into, const Bounds& b) {
  into.minX = std::min(into.minX, b.minX);
  into.maxX = std::max(into.maxX, b.maxX);
  into.minY = std::min(into.minY, b.minY);
  into.maxY = std::max(into.maxY, b.maxY);
}

template <class Bounds, class Body>
void include(Bounds& into, const Body& b) {
  into.minX = std::min(into.minX, b.x);
  into.maxX = std::max(into.maxX, b.x);
  into.minY = std::min(into.minY, b.y);
  into.maxY = std::max(into.maxY, b.y);
}

template <class Bounds, class Body>
Bounds boundsOf(const Body* b, std::size_t count) {
  Bounds r{b[0].x, b[0].x, b[0].y, b[0].y};
  for (std::size_t k = 1; k < count; ++k) include(r, b[k]);
  return r;
}

// The quadrant in the order of the children: lower x first, then lower y.
template <class Body>
unsigned quadrant(const Body& b, double cx, double cy) {
  return (b.x < cx ? 0u : 2u) + (b.y < cy ? 0u : 1u);
}

}  // namespace

MultipoleTree::MultipoleTree(unsigned order, double theta, unsigned leafSize, unsigned threads)
    : order_(std::max(1u, std::min(order, 20u))),
      theta_(std::isfinite(theta) ? std::min(0.95, std::max(0.05, theta)) : 0.5),
      leafSize_(std::max(1u, leafSize)),
      own_(std::make_unique<Workers>(threads)),
      workers_(own_.get()) {
  unsigned size = 2 * order_ + 1;
  binomial_.assign(size * size, 0.0);
  for (unsigned l = 0; l < size; ++l) {
    binomial_[l * size] = 1;
    for (unsigned k = 1; k <= l; ++k)
      binomial_[l * size + k] =
          binomial_[(l - 1) * size + k - 1] + (k < l ? binomial_[(l - 1) * size + k] : 0.0);
  }
}

MultipoleTree::MultipoleTree(unsigned order, double theta, unsigned leafSize,
                             const Workers& workers)
    : MultipoleTree(order, theta, leafSize, 1u) {
  workers_ = &workers;
}

MultipoleTree::~MultipoleTree() = default;

void MultipoleTree::setThreads(unsigned threads) {
  if (workers_ == own_.get() && std::max(1u, threads) == own_->threads()) return;
  own_ = std::make_unique<Workers>(threads);
  workers_ = own_.get();
}

const Workers* MultipoleTree::workersFor(std::size_t points) const {
  return points >= kParallelPoints && workers_->threads() > 1 ? workers_ : nullptr;
}

// Sets the cell's centre and radius from a bounding box of its bodies; returns the box's longer
// side.
double MultipoleTree::settle(Cell& cell, const Bounds& r) {
  const double w = r.maxX - r.minX, h = r.maxY - r.minY;
  cell.cx = 0.5 * (r.minX + r.maxX);
  cell.cy = 0.5 * (r.minY + r.maxY);
  cell.radius = 0.5 * std::sqrt(w * w + h * h);
  return std::max(w, h);
}

double MultipoleTree::bound(Cell& cell) {
  return settle(cell, boundsOf<Bounds>(bodiesAt(cell.depth) + cell.first, cell.count));
}

// Every split moves a cell's bodies to the other buffer: those of a cell at an even depth are
// in bodies_, those at an odd depth in scratch_, until the leaves bring theirs back.
MultipoleTree::Body* MultipoleTree::bodiesAt(unsigned depth) {
  return (depth & 1) != 0 ? scratch_.data() : bodies_.data();
}

unsigned* MultipoleTree::idsAt(unsigned depth) {
  return (depth & 1) != 0 ? scratchIds_.data() : ids_.data();
}

bool MultipoleTree::splits(const Cell& cell, double side) const {
  return !(cell.count <= leafSize_ || cell.depth >= kMaxDepth || side <= 1e-12 * rootExtent_);
}

// Sorts the cell's bodies into its quadrants, keeping their order within each, into the other
// buffer (that of its children's depth), and counts them.
void MultipoleTree::sortIntoQuadrants(const Cell& cell, unsigned counts[4]) {
  const Body* b = bodiesAt(cell.depth) + cell.first;
  Body* out = bodiesAt(cell.depth + 1) + cell.first;
  const unsigned* id = idsAt(cell.depth) + cell.first;
  unsigned* outId = idsAt(cell.depth + 1) + cell.first;
  const double cx = cell.cx, cy = cell.cy;
  std::fill(counts, counts + 4, 0u);
  for (unsigned k = 0; k < cell.count; ++k) ++counts[quadrant(b[k], cx, cy)];
  unsigned at[4] = {0, counts[0], counts[0] + counts[1], counts[0] + counts[1] + counts[2]};
  for (unsigned k = 0; k < cell.count; ++k) {
    const unsigned to = at[quadrant(b[k], cx, cy)]++;
    out[to] = b[k];
    outId[to] = id[k];
  }
}

// Sorts the bodies of every cell of level_ into the cell's quadrants as sortIntoQuadrants does,
// all cells at once in pieces of at most kChunk bodies shared out over the threads, and makes
// the children with their centres and radii. Children that are large and split go to the next
// level; the others become tasks.
void MultipoleTree::splitLevel(const Workers* workers, unsigned large) {
  pieces_.clear();
  for (unsigned i = 0; i < level_.size(); ++i) {
    const Cell& cell = cells_[level_[i]];
    for (unsigned b = cell.first; b < cell.first + cell.count; b += kChunk)
      pieces_.push_back({i, b, std::min<unsigned>(b + kChunk, cell.first + cell.count)});
  }
  // The cells of a level have one depth, so their bodies are in one buffer.
  const unsigned depth = cells_[level_[0]].depth;
  const Body* from = bodiesAt(depth);
  const unsigned* fromIds = idsAt(depth);
  Body* to = bodiesAt(depth + 1);
  unsigned* toIds = idsAt(depth + 1);
  // Deep levels hold few points; waking threads for them costs more than it saves.
  if (pieces_.size() < kSharedPieces) workers = nullptr;
  piecePlaces_.assign(pieces_.size(), {});
  parallelFor(workers, pieces_.size(), 1, [&](std::size_t p) {
    const Piece& piece = pieces_[p];
    const Cell& cell = cells_[level_[piece.cell]];
    for (unsigned k = piece.begin; k < piece.end; ++k)
      ++piecePlaces_[p][quadrant(from[k], cell.cx, cell.cy)];
  });
  // A piece's first place in each quadrant: after the cell's earlier quadrants, and after the
  // cell's earlier pieces within the quadrant.
  levelCounts_.assign(level_.size(), {});
  for (std::size_t p = 0, first = 0; p <= pieces_.size(); ++p) {
    if (p < pieces_.size() && pieces_[p].cell == pieces_[first].cell) continue;
    const unsigned i = pieces_[first].cell;
    unsigned at = cells_[level_[i]].first;
    for (unsigned q = 0; q < 4; ++q)
      for (std::size_t r = first; r < p; ++r) {
        const unsigned size = piecePlaces_[r][q];
        piecePlaces_[r][q] = at;
        at += size;
        levelCounts_[i][q] += size;
      }
    first = p;
  }
  pieceBounds_.resize(pieces_.size());
  parallelFor(workers, pieces_.size(), 1, [&](std::size_t p) {
    const Piece& piece = pieces_[p];
    const Cell& cell = cells_[level_[piece.cell]];
    std::array<unsigned, 4> place = piecePlaces_[p];
    std::array<Bounds, 4>& box = pieceBounds_[p];
    box.fill(kEmpty);
    for (unsigned k = piece.begin; k < piece.end; ++k) {
      const Body& b = from[k];
      const unsigned q = quadrant(b, cell.cx, cell.cy);
      to[place[q]] = b;
      toIds[place[q]++] = fromIds[k];
      include(box[q], b);
    }
  });

  nextLevel_.clear();
  for (std::size_t p = 0, first = 0; p <= pieces_.size(); ++p) {
    if (p < pieces_.size() && pieces_[p].cell == pieces_[first].cell) continue;
    const unsigned i = pieces_[first].cell, c = level_[i];
    large_.push_back(c);
    Cell cell = cells_[c];
    appendChildren(cell, levelCounts_[i].data(), cells_);
    cells_[c] = cell;
    for (unsigned q = 0, ch = cell.firstChild; q < 4; ++q) {
      if (levelCounts_[i][q] == 0) continue;
      Bounds box = kEmpty;
      for (std::size_t r = first; r < p; ++r) merge(box, pieceBounds_[r][q]);
      const double side = settle(cells_[ch], box);
      if (cells_[ch].count > large && splits(cells_[ch], side))
        nextLevel_.push_back(ch);
      else
        tasks_.push_back({ch, 0, 0});
      ++ch;
    }
    first = p;
  }
  level_.swap(nextLevel_);
}

// Appends the quadrants that hold bodies to `into` as the cell's children.
void MultipoleTree::appendChildren(Cell& cell, const unsigned counts[4], std::vector<Cell>& into) {
  cell.firstChild = static_cast<unsigned>(into.size());
  cell.childCount = 0;
  unsigned first = cell.first;
  for (unsigned q = 0; q < 4; ++q) {
    if (counts[q] == 0) continue;
    Cell child;
    child.first = first;
    child.count = counts[q];
    child.depth = static_cast<unsigned char>(cell.depth + 1);
    into.push_back(child);
    first += counts[q];
    ++cell.childCount;
  }
}

void MultipoleTree::build(const std::vector<Point>& points, const double* charges) {
  const unsigned n = static_cast<unsigned>(points.size());
  const Workers* workers = n >= kParallelBuildPoints ? workersFor(n) : nullptr;
  bodies_.resize(n);
  scratch_.resize(n);
  ids_.resize(n);
  scratchIds_.resize(n);
  const std::size_t chunks = (n + kChunk - 1) / kChunk;
  chunkBounds_.resize(chunks);
  parallelFor(workers, chunks, 1, [&](std::size_t c) {
    const std::size_t begin = c * kChunk, end = std::min<std::size_t>(n, begin + kChunk);
    for (std::size_t i = begin; i < end; ++i) {
      bodies_[i] = {points[i].x, points[i].y, charges != nullptr ? charges[i] : 0.0};
      ids_[i] = static_cast<unsigned>(i);
    }
    chunkBounds_[c] = boundsOf<Bounds>(&bodies_[begin], end - begin);
  });
  Bounds box = kEmpty;
  for (const Bounds& b : chunkBounds_) merge(box, b);
  cells_.assign(1, Cell());
  cells_[0].count = n;
  large_.clear();
  tasks_.clear();
  rootExtent_ = settle(cells_[0], box);
  minDistance2_ = std::max(1e-18 * rootExtent_ * rootExtent_, 1e-200);

  // The large cells, a level at a time with all threads; their children that are small enough
  // become tasks.
  const unsigned large = std::max({kTaskPoints, n / kTasks, leafSize_});
  level_.clear();
  if (n > large && splits(cells_[0], rootExtent_))
    level_.push_back(0);
  else
    tasks_.push_back({0, 0, 0});
  while (!level_.empty()) splitLevel(workers, large);

  // Below them, each task's subtree on its own, then all subtrees after the large cells.
  if (taskCells_.size() < tasks_.size()) taskCells_.resize(tasks_.size());
  parallelFor(workers, tasks_.size(), 1,
              [&](std::size_t t) { buildTask(static_cast<unsigned>(t)); });
  const unsigned top = static_cast<unsigned>(cells_.size());
  unsigned total = top;
  for (Task& task : tasks_) {
    task.begin = total;
    total += static_cast<unsigned>(taskCells_[&task - tasks_.data()].size());
    task.end = total;
  }
  cells_.resize(total);
  const std::size_t stride = order_ + 1;
  coefficients_.resize(cells_.size() * stride);
  local_.resize(cells_.size() * stride);
  // Each task's cells to their places, their expansions from the leaves up, and their local
  // expansions cleared.
  parallelFor(workers, tasks_.size(), 1, [&](std::size_t t) {
    const Task& task = tasks_[t];
    auto shifted = [offset = task.begin](Cell cell) {
      if (cell.childCount != 0) cell.firstChild += offset;
      return cell;
    };
    cells_[task.cell] = shifted(cells_[task.cell]);
    Cell* out = &cells_[task.begin];
    for (const Cell& cell : taskCells_[t]) *out++ = shifted(cell);
    for (unsigned k = task.end; k-- > task.begin;) expandCell(k);
    expandCell(task.cell);
    std::fill(&local_[task.begin * stride], &local_[task.end * stride], Complex{});
    std::fill(&local_[task.cell * stride], &local_[(task.cell + 1) * stride], Complex{});
  });
  for (auto c = large_.rbegin(); c != large_.rend(); ++c) {
    expandCell(*c);
    std::fill(&local_[*c * stride], &local_[(*c + 1) * stride], Complex{});
  }
  taskOfCell_.assign(top, kNoTask);
  for (std::size_t t = 0; t < tasks_.size(); ++t)
    taskOfCell_[tasks_[t].cell] = static_cast<unsigned>(t);
}

// The subtree below a task's cell, its cells numbered from 0 in the task's own list.
void MultipoleTree::buildTask(unsigned task) {
  std::vector<Cell>& local = taskCells_[task];
  local.clear();
  unsigned counts[4];
  auto divide = [&](Cell& cell, double side) {
    if (!splits(cell, side)) return;
    sortIntoQuadrants(cell, counts);
    appendChildren(cell, counts, local);
  };
  // A leaf at an odd depth brings its bodies back to bodies_.
  auto bringBack = [&](const Cell& cell) {
    if (cell.childCount != 0 || (cell.depth & 1) == 0) return;
    std::copy(&scratch_[cell.first], &scratch_[cell.first + cell.count], &bodies_[cell.first]);
    std::copy(&scratchIds_[cell.first], &scratchIds_[cell.first + cell.count], &ids_[cell.first]);
  };
  const unsigned c = tasks_[task].cell;
  Cell root = cells_[c];
  divide(root, c == 0 ? rootExtent_ : bound(root));
  bringBack(root);
  cells_[c] = root;
  for (std::size_t k = 0; k < local.size(); ++k) {
    Cell cell = local[k];
    divide(cell, bound(cell));
    bringBack(cell);
    local[k] = cell;
  }
}

void MultipoleTree::expandCell(unsigned c) {
  const unsigned p = order_, stride = p + 1, bsize = 2 * p + 1;
  const Cell& cell = cells_[c];
  Complex* a = &coefficients_[std::size_t(c) * stride];
  std::fill(a, a + stride, Complex{});
  const Complex centre{cell.cx, cell.cy};
  if (cell.childCount == 0) {
    for (unsigned k = cell.first; k < cell.first + cell.count; ++k) {
      const Body& b = bodies_[k];
      const Complex d = Complex{b.x, b.y} - centre;
      a[0].re += b.q;
      Complex power = d;
      for (unsigned l = 1; l <= p; ++l) {
        a[l] += (-b.q / l) * power;
        power = power * d;
      }
    }
    return;
  }
  Complex powers[21];
  for (unsigned ch = cell.firstChild; ch < cell.firstChild + cell.childCount; ++ch) {
    const Complex* b = &coefficients_[std::size_t(ch) * stride];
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

void MultipoleTree::direct(const Cell& target, const Cell& source) {
  const Body* from = &bodies_[source.first];
  const unsigned sources = source.count;
  const Point* table = directions().data();
  auto row = [&](std::size_t k) {
    const Body pi = bodies_[k];
    double fx = 0, fy = 0;
    for (unsigned s = 0; s < sources; ++s) {
      const double ex = pi.x - from[s].x, ey = pi.y - from[s].y;
      const double d2 = ex * ex + ey * ey;
      if (d2 >= minDistance2_) {
        const double f = from[s].q / d2;
        fx += f * ex;
        fy += f * ey;
      } else if (source.first + s != k) {
        const Point dir = separation(table, ids_[k], ids_[source.first + s]);
        const double f = from[s].q / std::sqrt(minDistance2_);
        fx += f * dir.x;
        fy += f * dir.y;
      }
    }
    sortedForce_[k].x += fx;
    sortedForce_[k].y += fy;
  };
  if (std::size_t(target.count) * sources >= kSharedDirectPairs && workers_->threads() > 1) {
    parallelFor(workers_, target.count, 64, [&](std::size_t i) { row(target.first + i); });
    return;
  }
  for (unsigned k = target.first; k < target.first + target.count; ++k) row(k);
}

void MultipoleTree::farField(unsigned target, unsigned source) {
  const unsigned p = order_, stride = p + 1, bsize = 2 * p + 1;
  const Cell& t = cells_[target];
  const Cell& c = cells_[source];
  const Complex* a = &coefficients_[std::size_t(source) * stride];
  if (t.childCount == 0 && t.count <= p) {
    // Few points take the multipole series one by one.
    const Complex centre{c.cx, c.cy};
    for (unsigned k = t.first; k < t.first + t.count; ++k) {
      const Complex u = inverse(Complex{bodies_[k].x, bodies_[k].y} - centre);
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
  Complex* local = &local_[std::size_t(target) * stride];
  for (unsigned l = 1; l <= p; ++l) {
    Complex sum = (-1.0 / l) * a[0];
    for (unsigned k = 1; k <= p; ++k) sum += binomial_[(k + l - 1) * bsize + l] * coeff[k];
    local[l] += upow[l] * sum;
  }
}

// Pairs of cells, target first: separated pairs meet through expansions, the rest are split,
// the larger cell first, down to pairs of leaves that meet point by point.
void MultipoleTree::traverse(std::vector<Pair>& stack) {
  while (!stack.empty()) {
    const Pair pair = stack.back();
    stack.pop_back();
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
        stack.push_back({ch, pair.second});
    } else {
      for (unsigned ch = c.firstChild; ch < c.firstChild + c.childCount; ++ch)
        stack.push_back({pair.first, ch});
    }
  }
}

// The cell's local expansion shifted to its children, or, at a leaf, into its points.
void MultipoleTree::downward(unsigned c) {
  const unsigned p = order_, stride = p + 1, bsize = 2 * p + 1;
  const Cell& cell = cells_[c];
  const Complex* b = &local_[std::size_t(c) * stride];
  if (cell.childCount == 0) {
    for (unsigned k = cell.first; k < cell.first + cell.count; ++k) {
      const Complex w = Complex{bodies_[k].x - cell.cx, bodies_[k].y - cell.cy};
      Complex derivative{0, 0};
      for (unsigned l = p; l >= 1; --l) derivative = w * derivative + static_cast<double>(l) * b[l];
      sortedForce_[k].x += derivative.re;
      sortedForce_[k].y -= derivative.im;
    }
    return;
  }
  Complex spow[21];
  for (unsigned ch = cell.firstChild; ch < cell.firstChild + cell.childCount; ++ch) {
    const Complex s{cells_[ch].cx - cell.cx, cells_[ch].cy - cell.cy};
    spow[0] = {1, 0};
    for (unsigned k = 1; k <= p; ++k) spow[k] = spow[k - 1] * s;
    Complex* out = &local_[std::size_t(ch) * stride];
    for (unsigned k = 1; k <= p; ++k) {
      Complex sum{0, 0};
      for (unsigned l = k; l <= p; ++l) sum += binomial_[l * bsize + k] * (b[l] * spow[l - k]);
      out[k] += sum;
    }
  }
}

void MultipoleTree::interact(std::vector<Point>& force) {
  const Workers* workers = workersFor(bodies_.size());
  sortedForce_.resize(bodies_.size());
  if (stacks_.size() < workers_->threads()) stacks_.resize(workers_->threads());

  // One thread meets the pairs whose target is a large cell and puts aside those whose target
  // is a task's cell, for that task.
  deferred_.clear();
  std::vector<Pair>& stack = stacks_[0].pairs;
  stack.assign(1, {0, 0});
  while (!stack.empty()) {
    const Pair pair = stack.back();
    stack.pop_back();
    const unsigned task = taskOfCell_[pair.first];
    if (task != kNoTask) {
      deferred_.push_back({task, pair.second});
      continue;
    }
    // A large cell always has children.
    const Cell& t = cells_[pair.first];
    const Cell& c = cells_[pair.second];
    const double dx = c.cx - t.cx, dy = c.cy - t.cy;
    const double r = t.radius + c.radius;
    if (pair.first != pair.second && r * r < theta_ * theta_ * (dx * dx + dy * dy)) {
      farField(pair.first, pair.second);
    } else if (c.childCount == 0 || t.radius >= c.radius) {
      for (unsigned ch = t.firstChild; ch < t.firstChild + t.childCount; ++ch)
        stack.push_back({ch, pair.second});
    } else {
      for (unsigned ch = c.firstChild; ch < c.firstChild + c.childCount; ++ch)
        stack.push_back({pair.first, ch});
    }
  }
  // Grouped by task, in the order found.
  taskPairs_.assign(tasks_.size() + 1, 0);
  for (const Pair& d : deferred_) ++taskPairs_[d.first + 1];
  for (std::size_t t = 0; t < tasks_.size(); ++t) taskPairs_[t + 1] += taskPairs_[t];
  byTask_.resize(deferred_.size());
  std::vector<unsigned> at(taskPairs_.begin(), taskPairs_.end() - 1);
  for (const Pair& d : deferred_) byTask_[at[d.first]++] = d;
  for (unsigned c : large_) downward(c);

  // Each task: its pairs to the end, then its local expansions down to its points.
  parallelFor(workers, tasks_.size(), 1, [&](std::size_t t) {
    const Task& task = tasks_[t];
    const Cell& cell = cells_[task.cell];
    std::fill(&sortedForce_[cell.first], &sortedForce_[cell.first] + cell.count, Point{});
    std::vector<Pair>& own = stacks_[workers != nullptr ? Workers::slot() : 0].pairs;
    for (unsigned k = taskPairs_[t]; k < taskPairs_[t + 1]; ++k) {
      own.assign(1, {task.cell, byTask_[k].second});
      traverse(own);
    }
    downward(task.cell);
    for (unsigned c = task.begin; c < task.end; ++c) downward(c);
    for (unsigned k = cell.first; k < cell.first + cell.count; ++k)
      force[ids_[k]] = sortedForce_[k];
  });
}

void MultipoleTree::repulsion(const std::vector<Point>& points, const std::vector<double>& charges,
                              std::vector<Point>& force) {
  const std::size_t n = points.size();
  if (n < 2) {
    force.assign(n, Point{});
    return;
  }
  force.resize(n);
  build(points, charges.data());
  interact(force);
}

void MultipoleTree::treeOrder(const std::vector<Point>& points, std::vector<unsigned>& order) {
  order.resize(points.size());
  if (points.empty()) return;
  build(points, nullptr);
  parallelFor(workersFor(points.size()), points.size(), kChunk,
              [&](std::size_t k) { order[k] = ids_[k]; });
}

}  // namespace fm3
}  // namespace nrv
