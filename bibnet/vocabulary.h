// The words the plug-in's graph and the co-author network are written in: property names, the
// plug-in's parameters and their choices. The plug-in writes them, the bibliometrics layer
// reads them; nothing else names them.
#pragma once

namespace bibnet {

// The import plug-in and its parameters.
inline constexpr const char kImportPlugin[] = "BibTeX";
inline constexpr const char kFileParameter[] = "file::filename";
inline constexpr const char kNodesParameter[] = "Nodes to import";
inline constexpr const char kAuthorsChoice[] = "Authors";
inline constexpr const char kAuthorsAndPublicationsChoice[] = "Authors & Publications";
inline constexpr const char kPublicationsChoice[] = "Publications";
inline constexpr const char kIdentityParameter[] = "Author identity";
inline constexpr const char kInitialsChoice[] = "Initials and last name";
inline constexpr const char kFullNamesChoice[] = "Full first names";
inline constexpr const char kCrossrefParameter[] = "Inherit crossref fields";
inline constexpr const char kThesaurusParameter[] = "author thesaurus::filename";
// The threads that read the file and import its entries; 0: every core.
inline constexpr const char kThreadsParameter[] = "threads";
// The files read after "file::filename", in order, into the same bibliography (a string list).
inline constexpr const char kMoreFilesParameter[] = "more files";
// Whether the import ends with the layout (a bool, true by default).
inline constexpr const char kLayOutParameter[] = "lay out";
// The fields that become properties of publication nodes (a string list; empty: every field).
inline constexpr const char kFieldsParameter[] = "fields";

// The plug-in's graph. Publications are the nodes with a non-empty key; in an "Authors" graph
// the co-author edges carry their publication's key and year.
inline constexpr const char kKey[] = "key";               ///< string: citation key
inline constexpr const char kType[] = "type";             ///< string: entry type
inline constexpr const char kYear[] = "year";             ///< int: 0 when none
inline constexpr const char kTitle[] = "title";           ///< string: a field, as written
inline constexpr const char kDoi[] = "doi";               ///< string: a field, as written
inline constexpr const char kVolume[] = "volume";         ///< string: a field, as written
inline constexpr const char kNumber[] = "number";         ///< string: a field, as written
inline constexpr const char kPages[] = "pages";           ///< string: a field, as written
inline constexpr const char kAuthors[] = "authors";       ///< string vector: display names
inline constexpr const char kName[] = "name";             ///< string: an author's display name
inline constexpr const char kFieldSuffix[] = " (field)";  ///< a field named like one of these
// Every field the co-author network and its outputs read of the plug-in's graph.
inline constexpr const char* kNetworkFields[] = {kTitle, kDoi, kVolume, kNumber, kPages};

/// A "year" as the network counts it: the field's leading integer when it has four digits, else
/// none (0), since "19xx" and "198?" read as 19 and 198, which no time scale should stretch to.
inline constexpr int countedYear(int year) { return year >= 1000 && year <= 9999 ? year : 0; }

// The evidence of an author's identity, on author nodes: the key it was matched by, the von and
// last words of its label, and each display name as written that it gathers with its
// authorships in parentheses ("Donald E. Knuth (170)"), the most frequent first.
inline constexpr const char kIdentityKey[] = "identity key";  ///< string
inline constexpr const char kFamilyName[] = "family name";    ///< string
inline constexpr const char kSpellings[] = "spellings";       ///< string vector

// Laboratory annotations.
inline constexpr const char kFromLab[] = "from Kevra";        ///< bool, on authors
inline constexpr const char kLabTeam[] = "Kevra team";        ///< string, on authors
inline constexpr const char kLabAuthors[] = "Kevra authors";  ///< int vector, on publications
inline constexpr const char kLabTeams[] = "Kevra teams";      ///< string vector, on publications

// The co-author network: undirected, one node per author, one edge per pair with a joint paper.
inline constexpr const char kPapers[] = "papers";         ///< int: distinct publications
inline constexpr const char kFirstYear[] = "first year";  ///< int, on nodes and edges; 0: none
inline constexpr const char kLastYear[] = "last year";    ///< int, on nodes and edges; 0: none
inline constexpr const char kCoauthors[] = "co-authors";  ///< int: distinct co-authors
inline constexpr const char kCommunityLabel[] =
    "community label";  ///< string: its community's name
inline constexpr const char kMeanYear[] =
    "mean year";  ///< double: of the papers with a year; 0: none
// "weight" (nrv::kWeightProperty), "community" (nrv::analysis::kCommunityProperty), "pagerank"
// and "betweenness" are the host's generic names, which the network uses as they are.

}  // namespace bibnet
