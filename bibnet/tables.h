// The plug-in's "Authors & Publications" graph as CSV tables, for engines beyond one machine.
#pragma once

#include <cstdint>
#include <string>

namespace nrv {
class Graph;
}

namespace bibnet {

using nrv::Graph;

/// The 63-bit id of an author (from the display name) or of a publication (from its key). The
/// same text gives the same id in every shard of a bibliography, so that tables of shards join.
int64_t tableId(const std::string& text);

/// Writes four tables with a header row into the folder `dir` (made if missing), each complete
/// or not at all; ids are tableId()s:
///   authors.csv        id,name,papers
///   publications.csv   id,key,type,year,authors
///   authorships.csv    src,dst,position,year    (publication id, author id, 0-based position)
///   links.csv          src,dst,weight,fractional,first_year,last_year
/// links.csv is the co-author network (src < dst; weight the joint papers, fractional the sum of
/// 1/(n-1) over them). `source` must be an "Authors & Publications" graph; another is
/// std::invalid_argument. Failures to write are std::runtime_error naming the file.
void writeTables(const Graph& source, const std::string& dir);

/// Reads a links.csv of writeTables() or of the Dask job into the empty `network` as a saved
/// co-author network: one node per id (the authors of an authors.csv beside it first, with
/// their names and papers, then the others of the links, named by their ids), one edge per row
/// with double "weight" (the "weight" column) and the years when there are columns for them.
/// Faults are std::runtime_error "FILE:LINE:COLUMN: what".
void readLinks(const std::string& path, Graph& network);

}  // namespace bibnet
