// The settings the import command adds to those of the command line.
#include "norvane/cli/importsettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "norvane/cli/analysisoptions.h"
#include "norvane/cli/status.h"

namespace {

using Strings = std::vector<std::string>;

// A plug-in of one file, or of several that it may leave without a layout.
class Parameters : public nrv::WithParameter {
 public:
  // With `several` false, the second test gets a plug-in with nowhere to put another file and with
  // no "lay out" or "fields" to set.
  explicit Parameters(bool several) {
    addInParameter<std::string>("file::filename", "", "");
    addInParameter<unsigned>("threads", "", "0", false);
    // The entries are separated by semicolons, and the expected settings below spell them exactly
    // as here.
    addInParameter<nrv::StringCollection>("Nodes to import", "",
                                          "Authors;Authors & Publications;Publications");
    addInParameter<nrv::StringCollection>("Author identity", "",
                                          "Initials and last name;Full first names", false);
    if (several) {
      addInParameter<Strings>("more files", "", "", false);
      addInParameter<bool>("lay out", "", "true", false);
      addInParameter<Strings>("fields", "", "", false);
    }
  }
};

// Each row lists the full result in order: the thread count first, then the given assignments in
// their own order, then what the command adds. The identity setting comes last and is checked
// apart.
TEST(ImportSettingsTest, FilesNamedAgainAndTheLayoutOnlyTheNetworkWouldHide) {
  const Parameters plugin(true);
  struct Case {
    Strings assignments;
    const char* format;
    bool coauthors;
    Strings settings;
  };
  // In the first row a.bib keeps "file::filename", while b.bib and c.bib move to "more files"
  // without changing place. The user's "threads=2" stays behind the added "threads=3" instead of
  // replacing it.
  const Case cases[] = {
      {{"file::filename=a.bib", "file::filename=b.bib", "threads=2", "file::filename=c.bib"},
       "json",
       false,
       {"threads=3", "file::filename=a.bib", "more files=b.bib", "threads=2", "more files=c.bib"}},
      // Of the fields, only those the network reads.
      {{"file::filename=a.bib"},
       "html",
       true,
       {"threads=3", "file::filename=a.bib", "Nodes to import=Authors & Publications",
        "lay out=false", "fields=title", "fields=doi", "fields=volume", "fields=number",
        "fields=pages"}},
      {{"file::filename=a.bib"},
       "tables",
       false,
       {"threads=3", "file::filename=a.bib", "Nodes to import=Authors & Publications",
        "lay out=false", "fields=title", "fields=doi", "fields=volume", "fields=number",
        "fields=pages"}},
      // Fields named in the settings are the user's choice.
      {{"file::filename=a.bib", "fields=note"},
       "json",
       true,
       {"threads=3", "file::filename=a.bib", "fields=note",
        "Nodes to import=Authors & Publications", "lay out=false"}},
      // The imported graph itself is written: every field.
      {{"file::filename=a.bib"}, "graphml", false, {"threads=3", "file::filename=a.bib"}},
      // A path may hold any character, a "=" too.
      {{"file::filename=a=1.bib", "file::filename==b.bib"},
       "svg",
       false,
       {"threads=3", "file::filename=a=1.bib", "more files==b.bib"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignments.front() + " " + c.format);
    nrv::cli::AnalysisOptions analysis;
    analysis.coauthors = c.coauthors;
    // Set for every row, so each result must end with the matching "Author identity" entry.
    analysis.identity = "initials";
    // The last argument, 3, is the thread count that shows up as "threads=3".
    Strings settings =
        nrv::cli::importSettings(plugin, "BibTeX", c.assignments, c.format, analysis, 3);
    // Stops the test on an empty result, since back() and pop_back() are undefined on an empty
    // vector.
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings.back(), "Author identity=Initials and last name");
    // Dropping the shared last entry lets the rows leave it out.
    settings.pop_back();
    EXPECT_EQ(settings, c.settings);
  }
}

TEST(ImportSettingsTest, APluginOfOneFileRefusesASecond) {
  const Parameters plugin(false);
  // The identity keeps its default here, and the expected result has no "Author identity" entry.
  const nrv::cli::AnalysisOptions analysis;
  EXPECT_EQ(nrv::cli::importSettings(plugin, "One", {"file::filename=a.bib"}, "html", analysis, 1),
            (Strings{"threads=1", "file::filename=a.bib"}));
  // Caught by hand because the message is checked too: it must name both the plug-in and the
  // repeated parameter.
  try {
    nrv::cli::importSettings(plugin, "One", {"file::filename=a.bib", "file::filename=b.bib"},
                             "json", analysis, 1);
    // Reached only if the call returns normally; without it, a missing exception would pass
    // unnoticed.
    ADD_FAILURE() << "no UsageError";
  } catch (const nrv::cli::UsageError& e) {
    EXPECT_STREQ(e.what(), "\"One\" reads one file: \"file::filename\" is given twice");
  }
}

}  // namespace
