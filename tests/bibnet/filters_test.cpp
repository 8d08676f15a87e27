// The network filters, alone and in their order.
#include "bibnet/filters.h"

#include <gtest/gtest.h>

#include <set>

#include "bibnet/coauthorship.h"
#include "network_fixture.h"

namespace nrv {
namespace {

using testing::Paper;

// Two groups and a loner: {Ann, Bob, Cy} with Ann-Bob on three papers, {Dee, Eve}, and Fay.
const std::vector<Paper> kPapers = {
    {"a1", 2000, {"Ann", "Bob", "Cy"}}, {"a2", 2001, {"Ann", "Bob"}}, {"a3", 2002, {"Ann", "Bob"}},
    {"d1", 2003, {"Dee", "Eve"}},       {"f1", 2004, {"Fay"}},        {"f2", 2005, {"Fay"}},
};

// Builds the network anew for each call, so one case's filters cannot carry over into the next.
// Returning the names as a set makes the comparison independent of node order.
std::set<std::string> namesAfter(const bibnet::NetworkFilters& f) {
  Graph source, net;
  testing::authorsAndPublications(source, kPapers);
  bibnet::buildCoauthorship(source, net);
  bibnet::applyFilters(net, f);
  std::set<std::string> names;
  const auto* name = dynamic_cast<const StringProperty*>(net.getProperty("name"));
  for (node n : net.nodes()) names.insert(name->getNodeValue(n));
  // Dropping a node must take its edges along, so both ends of each remaining edge have to be in
  // the network still.
  for (edge e : net.edges())
    EXPECT_TRUE(net.isElement(net.source(e)) && net.isElement(net.target(e)));
  return names;
}

TEST(FiltersTest, EachFilterAndTheirOrder) {
  struct Case {
    const char* what;
    bibnet::NetworkFilters f;
    std::set<std::string> kept;
  };
  // Starts from default filters and changes only what the case names; the "none" case shows that
  // the defaults keep everybody.
  auto with = [](auto set) {
    bibnet::NetworkFilters f;
    set(f);
    return f;
  };
  const Case cases[] = {
      {"none", {}, {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay"}},
      {"min papers", with([](auto& f) { f.minPapers = 2; }), {"Ann", "Bob", "Fay"}},
      {"min weight keeps the nodes",
       with([](auto& f) { f.minWeight = 2; }),
       {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay"}},
      {"min weight, then isolated",
       with([](auto& f) {
         // Ann-Bob has weight 3, the other links weight 1. Cutting links first leaves Cy, Dee and
         // Eve without any, so they go along with Fay; the reverse order would keep those three.
         f.minWeight = 2;
         f.dropIsolated = true;
       }),
       {"Ann", "Bob"}},
      {"isolated",
       with([](auto& f) { f.dropIsolated = true; }),
       {"Ann", "Bob", "Cy", "Dee", "Eve"}},
      {"largest component", with([](auto& f) { f.largestComponent = true; }), {"Ann", "Bob", "Cy"}},
      {"top 3 by papers", with([](auto& f) { f.top = 3; }), {"Ann", "Bob", "Fay"}},
      {"top after the component",
       with([](auto& f) {
         // Ann and Bob tie at three papers, and the single place is expected to go to Ann.
         f.largestComponent = true;
         f.top = 1;
       }),
       {"Ann"}},
      {"nothing left", with([](auto& f) { f.minPapers = 10; }), {}},
      {"component of nothing",
       with([](auto& f) {
         // Nobody has ten papers, so the later filters meet an empty network and must cope with
         // it, even when asked for the top two.
         f.minPapers = 10;
         f.largestComponent = true;
         f.top = 2;
       }),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(namesAfter(c.f), c.kept);
  }
}

}  // namespace
}  // namespace nrv
