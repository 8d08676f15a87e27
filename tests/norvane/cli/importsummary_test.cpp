// The import command's summary line: the counts an import left, the graph's size, the output.
#include <gtest/gtest.h>

#include "norvane/cli/importsummary.h"
#include "norvane/plugin/importmodule.h"

namespace {

TEST(ImportSummaryTest, ShowsTheCountsTheImportLeft) {
  nrv::Graph g;
  std::vector<nrv::node> nodes;
  g.addNodes(2, nodes);
  g.addEdge(nodes[0], nodes[1]);
  nrv::DataSet none;
  // The empty data set holds no counts, so the entries part is left out and the line starts with
  // the graph's size.
  EXPECT_EQ(nrv::cli::importSummary(none, g, "g.json"), "2 nodes, 1 edge \u2192 g.json");

  nrv::DataSet all;
  all.set(nrv::ImportReport::entries, 1u);
  all.set(nrv::ImportReport::duplicates, 2u);
  all.set(nrv::ImportReport::errors, 1u);
  // Singular and plural are chosen per count: one entry and one error, but two duplicates. A path
  // of "-" is shown as standard output.
  EXPECT_EQ(nrv::cli::importSummary(all, g, "-"),
            "1 entry (2 duplicates, 1 error), 2 nodes, 1 edge \u2192 standard output");

  nrv::DataSet some;
  some.set(nrv::ImportReport::entries, 14469u);
  // A count that is set to zero is still printed, while the errors count, which is not set here,
  // is left out.
  some.set(nrv::ImportReport::duplicates, 0u);
  EXPECT_EQ(nrv::cli::importSummary(some, nrv::Graph(), "out.graphml"),
            "14469 entries (0 duplicates), 0 nodes, 0 edges \u2192 out.graphml");
}

}  // namespace
