// Lays out a NAME.edges graph with igraph's Fruchterman-Reingold (its defaults: 500 iterations,
// start temperature sqrt(n) / 10, grid above 1000 nodes) and writes id,x,y CSV like fm3_layout.
#include <igraph.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "edgefile.h"

// Gives igraph the graph as a flat list of edge ends, lays it out once from a fixed random seed
// and writes the positions in id order. Only the layout call is timed, which keeps reading and
// graph building out of the figure. Status 2 means wrong arguments, 1 a failed read, igraph call
// or write.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: igraph_fr GRAPH.edges OUT.csv\n";
    return 2;
  }
  unsigned nodes = 0;
  std::vector<std::pair<unsigned, unsigned>> pairs;
  if (!readEdgeFile(argv[1], nodes, pairs)) return 1;
  const igraph_integer_t n = nodes;
  std::vector<igraph_integer_t> ends;
  // Ends lie in pairs: edges 1-2 and 2-3 become 1, 2, 2, 3.
  ends.reserve(2 * pairs.size());
  for (const auto& e : pairs) {
    ends.push_back(e.first);
    ends.push_back(e.second);
  }
  igraph_rng_seed(igraph_rng_default(), 1);
  igraph_vector_int_t edges;
  // A view borrows the memory of ends, so ends must stay as it is while the view is in use, and
  // the view is not destroyed below.
  igraph_vector_int_view(&edges, ends.data(), static_cast<igraph_integer_t>(ends.size()));
  igraph_t graph;
  if (igraph_create(&graph, &edges, n, IGRAPH_UNDIRECTED) != IGRAPH_SUCCESS) return 1;
  igraph_matrix_t positions;
  // An empty matrix is enough: the layout takes no start positions from it and resizes it.
  igraph_matrix_init(&positions, 0, 0);
  const auto begin = std::chrono::steady_clock::now();
  if (igraph_layout_fruchterman_reingold(&graph, &positions, false, 500, std::sqrt(double(n)) / 10,
                                         IGRAPH_LAYOUT_AUTOGRID, nullptr, nullptr, nullptr, nullptr,
                                         nullptr) != IGRAPH_SUCCESS)
    return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::cerr << "layout " << n << " nodes, " << ends.size() / 2 << " edges: " << seconds << " s\n";
  std::ofstream out(argv[2]);
  out << "id,x,y\n";
  char buffer[96];
  for (igraph_integer_t v = 0; v < n; ++v) {
    std::snprintf(buffer, sizeof buffer, "%lld,%.6g,%.6g\n", static_cast<long long>(v),
                  MATRIX(positions, v, 0), MATRIX(positions, v, 1));
    out << buffer;
  }
  igraph_matrix_destroy(&positions);
  igraph_destroy(&graph);
  return out ? 0 : 1;
}
