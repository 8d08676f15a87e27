// Makes the co-authorship network of a generated bibliography of N authors and writes it in
// every network format into a folder, in a process of its own so that a test can measure its
// peak memory: prints the network's size.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bibnet/coauthorship.h"
#include "bibnet/drawingview.h"
#include "coauthorgen.h"
#include "norvane/analysis/communities.h"
#include "norvane/io/export.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: network_probe AUTHORS FOLDER\n");
    return 2;
  }
  const std::string folder = argv[2];
  nrv::Graph net;
  {
    nrv::Graph source;
    nrv::bench::buildAuthorsAndPublications(
        nrv::bench::generatePapers(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10))),
        source);
    bibnet::buildCoauthorship(source, net);
  }
  nrv::analysis::colorByCommunity(net);
  for (const char* ext : {"json", "graphml", "gexf", "net"})
    nrv::exportGraph(net, folder + "/network." + ext, bibnet::drawingView(net));
  nrv::exportVosviewer(net, folder + "/map.txt", bibnet::drawingView(net));
  std::printf("nodes %u\nedges %u\n", net.numberOfNodes(), net.numberOfEdges());
  return 0;
}
