// One paper read twice: entries under different keys that are the same publication, as files
// merged from several databases have them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace nrv {
class Graph;
}

namespace bibnet {

/// A publication left out as a duplicate of one read before it.
struct DuplicateMerge {
  std::string keptKey, droppedKey;
  enum Reason { SameDoi, SameTitleYearAndFirstAuthor } reason;
};

/// The key two publications share when they are one paper: their DOI (lower case, without
/// "https://doi.org/", "http://dx.doi.org/" or "doi:"), "" when there is none.
std::string doiKey(const std::string& doi);
/// A title compared as read: TeX commands, braces, case, accents, punctuation and blanks gone.
std::string titleKey(const std::string& title);

/// Deletes from an "Authors & Publications" graph every publication that shares its DOI, or else
/// its title, year and first author, with one read before it (the publication with the lower
/// node id), with its edges; authors stay. Publications whose DOIs, volumes, numbers or pages
/// both say and differ are two, whatever their titles say. Returns the merges in the order of the
/// dropped publications. Other graphs are left as they are. The keys are made on `threads`
/// (0: every core the process may use); the result does not depend on it.
std::vector<DuplicateMerge> mergeDuplicatePublications(nrv::Graph& graph, unsigned threads = 0);

/// A tab-separated report, one row per merge: kept key, dropped key, reason.
void writeDuplicatesReport(const std::vector<DuplicateMerge>& merges, std::ostream& out);

}  // namespace bibnet
