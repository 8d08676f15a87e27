// Lays out a NAME.edges graph with the FM^3 core and writes the positions as id,x,y CSV.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "edgefile.h"
#include "norvane/layout/fm3/multilevel.h"

// Runs one timed layout from the command line: options are written into the layout object, the
// edge list is read, the layout fills one position per node, and these go out as CSV in id order.
// Options are parsed before the graph is opened, so an unknown name costs no reading. Exit status
// 2 means wrong arguments, 1 a file that could not be read or written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: fm3_layout GRAPH.edges OUT.csv [OPTION=VALUE ...]\n";
    return 2;
  }
  nrv::fm3::MultilevelLayout layout;
  nrv::fm3::Options& o = layout.options();
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    // A name without '=' gets 0, and so does text that atof cannot read. For "seed=7" the sign is
    // at 4, so the number is read from position 5.
    const double value = eq == std::string::npos ? 0 : std::atof(arg.c_str() + eq + 1);
    if (name == "fixedIterations")
      o.fixedIterations = static_cast<unsigned>(value);
    else if (name == "coarsestIterations")
      o.coarsestIterations = static_cast<unsigned>(value);
    else if (name == "minGraphSize")
      o.minGraphSize = static_cast<unsigned>(value);
    else if (name == "maxCoarseningRatio")
      o.maxCoarseningRatio = value;
    else if (name == "repulsion")
      o.repulsion = value;
    else if (name == "coarseStep")
      o.coarseStep = value;
    else if (name == "refinementStep")
      o.refinementStep = value;
    else if (name == "finalStep")
      o.finalStep = value;
    else if (name == "fineTuningShare")
      o.fineTuningShare = value;
    else if (name == "coarseGravity")
      o.coarseGravity = value;
    else if (name == "multipoleOrder")
      o.multipoleOrder = static_cast<unsigned>(value);
    else if (name == "separation")
      o.separation = value;
    else if (name == "leafSize")
      o.leafSize = static_cast<unsigned>(value);
    else if (name == "seed")
      o.seed = static_cast<unsigned>(value);
    else if (name == "threads")
      o.threads = static_cast<unsigned>(value);
    else {
      std::cerr << "fm3_layout: unknown option '" << arg << "'\n";
      return 2;
    }
  }
  unsigned n = 0;
  std::vector<std::pair<unsigned, unsigned>> edges;
  if (!readEdgeFile(argv[1], n, edges)) return 1;
  // The clock covers the layout call alone, neither reading nor writing.
  const auto begin = std::chrono::steady_clock::now();
  std::vector<nrv::fm3::Point> positions;
  layout.call(n, edges, positions);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::cerr << "layout " << n << " nodes, " << edges.size() << " edges: " << seconds << " s\n";
  std::ofstream out(argv[2]);
  out << "id,x,y\n";
  // Ten digits of id, two numbers of at most 13 characters such as -1.23457e-308, and the
  // separators fit with room to spare.
  char buffer[96];
  for (unsigned v = 0; v < n; ++v) {
    std::snprintf(buffer, sizeof buffer, "%u,%.6g,%.6g\n", v, positions[v].x, positions[v].y);
    out << buffer;
  }
  return out ? 0 : 1;
}
