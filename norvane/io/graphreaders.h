// Reading graph files back: the JSON format, and GraphML and GEXF as the writers make them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace nrv {

class Graph;

/// The formats readGraphFile() reads, by their file extensions: "json", "graphml", "gexf".
const std::vector<std::string>& readFormats();
/// Whether `path` ends in an extension readGraphFile() knows (compared without case).
bool isReadPath(const std::string& path);

/// Reads the file at `path`, in the format of its extension, into the empty `graph`. Throws
/// io_error (see export.h) with a one-line message naming the file, and line and column where
/// the document is at fault; `graph` may then hold part of the document. Messages show control
/// characters and bytes outside UTF-8 that they quote from the document as 0xNN.
///
/// GraphML and GEXF: the graph is undirected when every edge is, by its own mark or the
/// document's default, and so is a document without edges whose default says so; edges of
/// both kinds are refused.
void readGraphFile(const std::string& path, Graph& graph);

/// GraphML: nodes and edges keep ids of the form n<id> and e<id> (others are numbered in
/// document order); typed keys become properties of their kind (int and long as int, float
/// and double as double, boolean, string), a key with no type a string property; "r", "g",
/// "b" become "viewColor" and "x", "y", "z" of nodes "viewLayout" (positions beyond the range
/// of float are refused). Compound values the writer put as JSON text come back as that text.
/// Direction: "edgedefault" (directed when missing, though the format requires it) and each
/// edge's "directed".
void readGraphML(std::istream& in, Graph& graph, const std::string& fileName = "<input>");

/// GEXF 1.2 or 1.3: numeric ids are kept (others numbered in document order); attributes
/// become properties of their kind under their titles (an edge's "key_" as "key"), list types
/// vectors; viz colours "viewColor", positions "viewLayout", shapes "viewShape", and labels
/// that are not the id "viewLabel". Direction: "defaultedgetype" (undirected when missing, as
/// the format defines) and each edge's "type"; "mutual" is taken as undirected.
void readGexf(std::istream& in, Graph& graph, const std::string& fileName = "<input>");

}  // namespace nrv
