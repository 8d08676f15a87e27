// The BibTeX import module of the host: metadata, parameters and the import into a graph.
#pragma once

#include <list>
#include <string>

#include "norvane/plugin/importmodule.h"

/// Imports a .bib file into the host's graph, as authors, publications or both.
///
/// Parameters: "file::filename" (the path), "Nodes to import" (a StringCollection of
/// "Authors", "Authors & Publications" and "Publications"), and optional ones: the author
/// identity and thesaurus, crossref inheritance, "threads", "more files" (the paths read after
/// the first, a list of texts), "lay out" and "fields" (the only fields that become properties
/// of publications, a list of texts; none: every field). Built by the host through
/// ImportBibTeXFactory, also with a null context when it only lists the metadata.
class ImportBibTeX : public nrv::ImportModule {
 public:
  /// Takes graph, data set and progress from `context` when it is not null, and declares the
  /// two parameters.
  explicit ImportBibTeX(const nrv::PluginContext* context);

  std::string name() const override { return "BibTeX"; }
  std::string group() const override { return "File"; }
  std::string author() const override { return "Zelbib developers"; }
  std::string date() const override { return "09/01/2014"; }
  std::string info() const override {
    return "Import a new graph from BibTeX(.bib) formatted file";
  }
  std::string release() const override { return "1.1"; }
  std::string norvaneRelease() const override { return "4.9.0"; }
  std::list<std::string> fileExtensions() const override { return {"bib"}; }

  /// Reads the files, in order, into one bibliography and that into the graph and, unless only
  /// publications are imported or "lay out" is false, lays it out.
  ///
  /// Refuses, with the reason on the progress object and the graph untouched, an empty path,
  /// a path that cannot be opened and properties of the graph that exist with another kind.
  /// A cancel reported while reading or importing ends it with false.
  /// Each parse error costs the entry it arose in (an author list that fails, that entry's
  /// authors) and is written to nrv::error() with its place, after the walk; the rest is
  /// imported. Leaves the counts of nrv::ImportReport in the data set. Returns
  /// true in the "Publications" mode or without the layout, else the layout's result.
  bool importGraph() override;
};
