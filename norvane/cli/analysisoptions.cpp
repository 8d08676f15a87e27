// The co-authorship options and the run from a bibliography graph to a laid-out network.
#include "norvane/cli/analysisoptions.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <cmath>
#include <iostream>

#include "bibnet/network.h"
#include "bibnet/vocabulary.h"
#include "norvane/cli/progressbar.h"
#include "norvane/cli/status.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/valuetext.h"
#include "norvane/layout/fm3layout.h"
#include "toolsupport/atomicfile.h"
#include "toolsupport/commandline.h"

namespace nrv {
namespace cli {
namespace {

// Turns the co-authorship options of the command line into a finished network, in three steps that
// have to run in order. addAnalysisOptions() binds the options to an AnalysisOptions,
// finishAnalysisOptions() checks and completes it once CLI11 has parsed, and makeNetwork() copies
// it into bibnet's own options and runs them. The --years text goes through parseYears() twice,
// first to refuse a bad range and later to fill the counting options. Refusals and run-time errors
// of that run are rethrown as the command line's own error types, while notes on betweenness go to
// standard error.
const char* const kNetworkOptions[] = {
    "--fractional",
    "--years",
    "--max-authors",
    "--min-papers",
    "--min-weight",
    "--drop-isolated",
    "--largest-component",
    "--top",
    "--communities",
    "--resolution",
    "--dedupe",
    "--no-dedupe",
    "--duplicates-report",
    "--keep-pseudo-authors",
    "--summary",
    "--map-limit",
    "--betweenness",
};

// "FROM:TO", "FROM:", ":TO" or one year.
bool parseYears(const std::string& text, bibnet::CoauthorshipOptions& o) {
  // No text means no limit: the default years in o stand, as they do for the open side of a range.
  if (text.empty()) return true;
  size_t colon = text.find(':');
  // Without a colon the text is both ends: "2005" gives 2005 to 2005. "1990:" leaves only `to`
  // empty, and ":" leaves both empty, which is refused below.
  std::string from = text.substr(0, colon),
              to = colon == std::string::npos ? from : text.substr(colon + 1);
  if (from.empty() && to.empty()) return false;
  // o is written as the sides are read, so a false return can leave a new fromYear behind; o is
  // not to be used then.
  if (!from.empty() && !fromText(from, o.fromYear)) return false;
  if (!to.empty() && !fromText(to, o.toYear)) return false;
  // With one side open, the given year is compared with the default of the other: "1990:" passes
  // only while the default toYear is not below 1990.
  return o.fromYear <= o.toYear;
}

}  // namespace

// CLI11 keeps references to the fields of o and writes them while parsing, so o must outlive the
// parse. An option not given leaves its field at the initialiser in AnalysisOptions; the defaults
// quoted in the help texts are typed by hand and have to change with it. A new counting or filter
// option also needs its name in kNetworkOptions, or anyNetworkOption() will miss it.
void addAnalysisOptions(CLI::App& c, AnalysisOptions& o, bool withSwitch) {
  if (withSwitch)
    c.add_flag("--coauthors", o.coauthors,
               std::string("Write the weighted co-authorship network instead of the imported "
                           "graph: the import runs as \"") +
                   bibnet::kAuthorsAndPublicationsChoice + "\" whatever \"" +
                   bibnet::kNodesParameter +
                   "\" says, so single-author papers count too (default: off)");
  c.add_flag("--fractional", o.fractional,
             "Each joint publication of n authors adds 1/(n-1) to the weight of its pairs "
             "instead of 1 (default: off, whole counting)");
  c.add_option("--years", o.years,
               "FROM:TO (either side may be left open, or one year): publications outside the "
               "range, or without a year, are left out before counting (default: all)");
  // The upper bounds of the whole numbers follow the types of the fields, UINT_MAX for unsigned
  // ones and INT_MAX for the int minPapers, so a number that passes the check also fits.
  c.add_option("--max-authors", o.maxAuthors,
               "Publications with more authors make no co-authorship links; they still count as "
               "papers (default: 25; 0, no limit)")
      ->check(toolsupport::wholeNumber(0, UINT_MAX));
  c.add_option("--min-papers", o.minPapers,
               "Drop authors with fewer papers. From a saved \"Authors\" graph, papers can only "
               "count co-authored publications (default: 0)")
      ->check(toolsupport::wholeNumber(0, INT_MAX));
  c.add_option("--min-weight", o.minWeight, "Drop links of a lower weight (default: 0)")
      ->check(toolsupport::numberAtLeast(0));
  c.add_flag("--drop-isolated", o.dropIsolated,
             "Drop authors left without a co-author (default: off)");
  c.add_flag("--largest-component", o.largestComponent,
             "Keep only the largest connected component (default: off)");
  c.add_option("--top", o.top, "Keep the N authors with most papers (default: 0, all)")
      ->check(toolsupport::wholeNumber(0, UINT_MAX));
  // Two names of one option: the ! makes --no-dedupe store false in the same field.
  c.add_flag("--dedupe,!--no-dedupe", o.dedupe,
             "Count a publication read twice once: entries with the same DOI, or else the same "
             "title (read as text, case, accents and punctuation aside), year and first author, "
             "are one publication, the first one read kept (default: on)");
  c.add_option("--duplicates-report", o.duplicatesReport,
               "Write the duplicate publications merged to this tab-separated file: kept key, "
               "dropped key, reason");
  // The method may be left out, which counts the option but leaves the string empty;
  // finishAnalysisOptions() fills it in.
  c.add_option("--communities", o.communities,
               "Find communities with leiden (modularity) or louvain; alone it means leiden. "
               "\"community\" numbers them by size, 1 the largest, and colours follow "
               "(default: none)")
      ->expected(0, 1)
      ->check(CLI::IsMember({"leiden", "louvain"}));
  c.add_option("--resolution", o.resolution,
               "Resolution of the community search: above 1 more, smaller communities "
               "(default: 1)")
      ->check(toolsupport::numberAbove(0));
  // Made only to read its default betweennessLimit, which makeNetwork() leaves unchanged, so the
  // help quotes the limit in force.
  const bibnet::NetworkOptions network;
  c.add_flag("--betweenness", o.betweenness,
             "Compute betweenness also for networks of more than " +
                 groupedText(network.betweennessLimit) +
                 " authors, where it is left out by default as it costs more than the rest "
                 "of the run (default: off)");
  c.add_flag("--keep-pseudo-authors", o.keepPseudoAuthors,
             "Keep authors named Anonymous, Anon., Unknown, N. N. or NN in the network "
             "(default: off, they are left out and counted)");
  c.add_option("--summary", o.summary,
               "Write the network's summary to this tab-separated file: publications, authors, "
               "collaboration, components, the most productive authors and the communities");
  c.add_option("--map-limit", o.mapLimit,
               "An HTML map of a network of more authors, or of more than 1,000,000 links, "
               "shows the N authors of its largest component with most papers and their "
               "heaviest links, and says what it leaves out; other outputs stay whole "
               "(default: 100000; 0, no limit)")
      ->check(toolsupport::wholeNumber(0, UINT_MAX));
  // The names declared here are not in kNetworkOptions, as a command without the switch does not
  // know them.
  if (withSwitch) {
    c.add_option("--identity", o.identity,
                 "How spellings of an author are matched: initials (initials and last name) or "
                 "full (written-out first names keep people apart) (default: full with "
                 "--coauthors, else the plug-in's own, initials)")
        ->check(CLI::IsMember({"initials", "full"}));
    c.add_option("--thesaurus", o.thesaurus,
                 "Tab-separated UTF-8 file with the header label<TAB>replace by: each row "
                 "renames an author (display name or identity key) before matching, an empty "
                 "replacement leaves the author out");
    c.add_option("--identity-report", o.identityReport,
                 "Write one row per author node to this .tsv file: key, label, papers, "
                 "spellings with their counts, and a check column flagging nodes that may be "
                 "several people or one person");
  }
  const analysis::BetweennessOptions limits;
  // This is text only: the filters run inside bibnet, so a change of their order there has to be
  // repeated here.
  c.footer(
      "Filters apply in this order: --years, --max-authors, --min-papers, --min-weight, "
      "--drop-isolated, --largest-component, --top. Every network also gets PageRank and "
      "betweenness (estimated from the paths of some authors past " +
      std::to_string(limits.exactLimit) + " authors or " + realText(limits.workLimit) +
      " authors x links, left out past " + groupedText(network.betweennessLimit) +
      " authors unless --betweenness, each with a note) and is laid out with \"" +
      FM3Layout::kName + "\". --format vosviewer -o map.txt writes map.txt and map_network.txt.");
}

bool anyNetworkOption(const CLI::App& c) {
  // count() throws for a name the command never declared, so the table may hold only names
  // declared with and without the switch. It counts what was typed, not what changed: "--top 0"
  // makes this true although 0 is the default.
  for (const char* name : kNetworkOptions)
    if (c.count(name) > 0) return true;
  return false;
}

void finishAnalysisOptions(const CLI::App& c, AnalysisOptions& o) {
  // The value alone cannot tell: "--max-authors 25" leaves the same number as no option at all.
  o.maxAuthorsAsked = c.count("--max-authors") > 0;
  if (c.count("--communities") > 0 && o.communities.empty()) o.communities = "leiden";
  // A scratch object: the range is only tested here, and makeNetwork() parses the text again into
  // the options it runs with.
  bibnet::CoauthorshipOptions counting;
  if (!parseYears(o.years, counting))
    throw UsageError("--years takes FROM:TO, FROM:, :TO or one year (FROM not after TO), got \"" +
                     o.years + "\"");
}

namespace {

// The flag that sets each counting option, for the refusals of the bibliometrics layer.
std::string flagOf(const std::string& option) {
  // Any other name falls through to --years, so a further counting option that can be refused
  // needs a line of its own, or the message would name the wrong flag.
  if (option == "fractional") return "--fractional";
  if (option == "maxAuthors") return "--max-authors";
  return "--years";
}

}  // namespace

void makeNetwork(Graph& source, Graph& network, const AnalysisOptions& o,
                 bibnet::NetworkRun* result, std::function<void()> sourceDone,
                 std::shared_future<void> sourceFreed) {
  bibnet::NetworkOptions options;
  options.counting.fractional = o.fractional;
  options.counting.maxAuthors = o.maxAuthors;
  options.counting.maxAuthorsAsked = o.maxAuthorsAsked;
  options.counting.keepPseudoAuthors = o.keepPseudoAuthors;
  // The result is dropped because finishAnalysisOptions() has already refused a text that does not
  // parse.
  parseYears(o.years, options.counting);
  options.filters.minPapers = o.minPapers;
  options.filters.minWeight = o.minWeight;
  options.filters.dropIsolated = o.dropIsolated;
  options.filters.largestComponent = o.largestComponent;
  options.filters.top = o.top;
  // An empty method means no search at all; the method chosen below is then Leiden but goes
  // unused.
  options.findCommunities = !o.communities.empty();
  options.communities.method = o.communities == "louvain" ? analysis::CommunityMethod::Louvain
                                                          : analysis::CommunityMethod::Leiden;
  options.communities.resolution = o.resolution;
  options.dedupe = o.dedupe;
  options.communities.threads = FM3Layout::defaultThreads();  // --threads: Leiden's starts at once
  options.betweenness.threads = FM3Layout::defaultThreads();
  options.threads = FM3Layout::defaultThreads();
  options.betweennessAsked = o.betweenness;
  options.sourceDone = std::move(sourceDone);
  options.sourceFreed = std::move(sourceFreed);

  TerminalProgress progress;
  bibnet::NetworkRun run;
  try {
    // `source` may be gone when this returns: runImport() passes a sourceDone that deletes the
    // graph on another thread. Everything below must do with `network` and `run`.
    run = bibnet::makeNetwork(source, network, options, &progress);
  } catch (const bibnet::RecountRefused& e) {
    // The bar is ended before the error leaves, so that it is not still drawn when the message is
    // printed.
    progress.finish();
    throw UsageError(flagOf(e.option()) +
                     " needs the bibliography graph: a saved co-authorship network has no "
                     "publications left to count again");
  } catch (const std::runtime_error& e) {
    progress.finish();
    throw Failure(e.what());
  }
  progress.finish();
  if (!o.duplicatesReport.empty()) {
    try {
      // commit() is reached only when the whole report was written without a throw. A failure ends
      // the command with WriteFailed although the network itself is already made.
      toolsupport::AtomicFile report(o.duplicatesReport);
      bibnet::writeDuplicatesReport(run.duplicates, report.stream());
      report.commit();
    } catch (const std::exception& e) {
      throw StatusError(WriteFailed, o.duplicatesReport + ": cannot be written: " + e.what());
    }
  }
  // Both notes count the authors left in the finished network, after the filters, not those of the
  // source.
  if (run.betweenness.kind == analysis::BetweennessRun::Sampled)
    std::cerr << "norvane: note: betweenness estimated from the paths of "
              << run.betweenness.sources << " of " << network.numberOfNodes() << " authors\n";
  if (run.betweennessLeftOut)
    std::cerr << "norvane: note: betweenness left out: " << groupedText(network.numberOfNodes())
              << " authors, more than " << groupedText(options.betweennessLimit)
              << " (--betweenness computes it)\n";
  // This comes last because it empties `run`, which the report and the notes above still read. A
  // caller that passes no result gets the network and the notes alone.
  if (result) *result = std::move(run);
}

}  // namespace cli
}  // namespace nrv
