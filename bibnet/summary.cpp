/*
 * Turns a finished network into titled tables of text and writes them tab-separated. The tables
 * come from two sources: the network itself, which holds only the authors still alive, and the
 * publication lists it was built from, which still cover authors filtered out since. Figures about
 * whole papers therefore need both, and are left out when the lists are empty. Author indices into
 * the lists are node ids, so the lists must belong to the same network. Optional properties are
 * passed on as null pointers, and the helpers fall back to a default or skip the table.
 */
#include "bibnet/summary.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "bibnet/vocabulary.h"
#include "norvane/analysis/communities.h"
#include "norvane/analysis/components.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/graph/valuetext.h"

namespace bibnet {

using namespace nrv;

namespace {

// A whole of 0 gives a share of 0 instead of a division by zero; 1 of 8 gives 12.5%.
std::string share(std::size_t part, std::size_t whole) {
  return fixedText(whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0,
                   1) +
         "%";
}

std::string mean(double total, std::size_t count) {
  return fixedText(count > 0 ? total / static_cast<double>(count) : 0, 2);
}

// An empty label counts as none, so a node shows its name then, or nothing when the network has no
// name property either.
std::string labelOf(const StringProperty* label, const StringProperty* name, node n) {
  if (label && !label->getNodeValue(n).empty()) return label->getNodeValue(n);
  return name ? name->getNodeValue(n) : std::string();
}

// The papers of the authors alive in `g`, each paper's number of authors counted over every
// author it was made with.
struct PaperCounts {
  std::vector<unsigned> authors;  // by index into papers.publications
  std::vector<char> shown;        // has an author in the network
};

// Author `id` has its papers at `start[id]` up to, not including, `start[id + 1]`, so `start`
// holds one entry more than there are authors. The test for an empty `start` keeps the subtraction
// from wrapping round.
PaperCounts paperCounts(const Graph& g, const AuthorPapers& papers) {
  PaperCounts c;
  c.authors.assign(papers.publications.size(), 0);
  c.shown.assign(papers.publications.size(), 0);
  const unsigned built = papers.start.empty() ? 0 : static_cast<unsigned>(papers.start.size() - 1);
  for (unsigned id = 0; id < built; ++id)
    for (std::size_t k = papers.start[id]; k < papers.start[id + 1]; ++k) {
      // Counted before the check for a living author: a paper of three authors, one of them
      // filtered out, still has 3, and is shown because of the other two.
      ++c.authors[papers.papers[k]];
      if (g.isElement(node(id))) c.shown[papers.papers[k]] = 1;
    }
  return c;
}

DrawingView::Table overview(const Graph& g, const AuthorPapers& papers,
                            const IntegerProperty* paperCount) {
  DrawingView::Table t{"Summary", {"Summary", "Value"}, {}};
  const std::size_t authors = g.numberOfNodes();
  if (!papers.publications.empty()) {
    const PaperCounts c = paperCounts(g, papers);
    std::size_t publications = 0, single = 0, multi = 0, multiAuthors = 0;
    for (std::size_t p = 0; p < c.authors.size(); ++p) {
      // A paper whose authors were all filtered out is no part of the figures below.
      if (!c.shown[p]) continue;
      ++publications;
      if (c.authors[p] == 1) ++single;
      // Papers of 1, 2 and 4 authors give 6 authors on 2 papers, a collaboration index of 3.00;
      // the single-author paper enters neither sum.
      if (c.authors[p] > 1) ++multi, multiAuthors += c.authors[p];
    }
    t.rows.push_back({"Publications", groupedText(publications)});
    t.rows.push_back({"Authors", groupedText(authors)});
    std::size_t authorships = 0;
    // Unlike the authors per paper above, this adds up only the authors still in the network.
    for (node n : g.nodes()) authorships += papers.count(n.id);
    t.rows.push_back({"Authorships", groupedText(authorships)});
    t.rows.push_back(
        {"Single-author papers", groupedText(single) + " (" + share(single, publications) + ")"});
    t.rows.push_back({"Collaboration index (authors per multi-author paper)",
                      mean(static_cast<double>(multiAuthors), multi)});
  } else {
    t.rows.push_back({"Authors", groupedText(authors)});
    std::size_t authorships = 0;
    // Without publication lists the stored paper counts stand in. A negative one is taken as 0,
    // since the cast to an unsigned type would make it huge.
    for (node n : g.nodes())
      authorships +=
          paperCount ? static_cast<std::size_t>(std::max(0, paperCount->getNodeValue(n))) : 0;
    if (paperCount) t.rows.push_back({"Authorships", groupedText(authorships)});
  }
  t.rows.push_back({"Links", groupedText(g.numberOfEdges())});
  double degrees = 0;
  // A link between two authors adds to the degree of both, so 3 authors joined by 2 links have a
  // mean of 4 / 3, or 1.33.
  for (node n : g.nodes()) degrees += g.deg(n);
  t.rows.push_back({"Mean co-authors", mean(degrees, authors)});
  const analysis::Components components = analysis::connectedComponents(g);
  // An empty network has no largest component to look up.
  const unsigned largest = components.count == 0 ? 0 : components.size[components.largest];
  t.rows.push_back({"Components", groupedText(components.count)});
  t.rows.push_back({"Largest component", groupedText(largest) +
                                             (largest == 1 ? " author (" : " authors (") +
                                             share(largest, authors) + ")"});
  return t;
}

DrawingView::Table mostProductive(const Graph& g, const IntegerProperty* paperCount,
                                  const StringProperty* label, const StringProperty* name) {
  DrawingView::Table t{"Most productive authors", {"Author", "Papers"}, {}};
  struct Author {
    int papers;
    std::string label;
  };
  std::vector<Author> all;
  all.reserve(g.numberOfNodes());
  for (node n : g.nodes())
    all.push_back({paperCount ? paperCount->getNodeValue(n) : 0, labelOf(label, name, n)});
  auto before = [](const Author& a, const Author& b) {
    return a.papers != b.papers ? a.papers > b.papers : a.label < b.label;
  };
  // With fewer than ten authors the sort's middle must stop at the end of the list.
  const std::size_t shown = std::min<std::size_t>(10, all.size());
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown), all.end(),
                    before);
  for (std::size_t k = 0; k < shown; ++k)
    t.rows.push_back(
        {all[k].label, groupedText(static_cast<std::size_t>(std::max(0, all[k].papers)))});
  return t;
}

// Appends its table only when some author has a community above 0; 0 and below mean that an author
// belongs to none.
void addCommunities(const Graph& g, const AuthorPapers& papers,
                    std::vector<DrawingView::Table>& sections) {
  const auto* community = findProperty<IntegerProperty>(g, analysis::kCommunityProperty);
  if (!community) return;
  int most = 0;
  for (node n : g.nodes()) most = std::max(most, community->getNodeValue(n));
  if (most <= 0) return;
  const auto* names = findProperty<StringProperty>(g, kCommunityLabel);
  const bool withPapers = !papers.publications.empty();
  // One slot more than the highest number, so that communities index directly and slot 0 stays
  // unused.
  std::vector<std::size_t> authors(static_cast<std::size_t>(most) + 1, 0),
      count(static_cast<std::size_t>(most) + 1, 0);
  std::vector<std::string> name(static_cast<std::size_t>(most) + 1);
  // The community that last counted each publication, so that it counts once per community.
  std::vector<int> counted(papers.publications.size(), 0);
  for (node n : g.nodes()) {
    const int c = community->getNodeValue(n);
    if (c <= 0) continue;
    ++authors[c];
    // The first member with a name that is not empty names the community.
    if (names && name[c].empty()) name[c] = names->getNodeValue(n);
  }
  if (withPapers) {
    // Authors a community at a time, so that `counted` tells a publication already counted.
    std::vector<std::vector<unsigned>> members(static_cast<std::size_t>(most) + 1);
    for (node n : g.nodes())
      if (community->getNodeValue(n) > 0) members[community->getNodeValue(n)].push_back(n.id);
    // Starts at 1, which no entry of `counted` holds yet. A paper with two authors in community 2
    // and one in 3 is counted once for 2, then once for 3.
    for (int c = 1; c <= most; ++c)
      for (unsigned id : members[c])
        if (id + 1 < papers.start.size())
          for (std::size_t k = papers.start[id]; k < papers.start[id + 1]; ++k)
            if (counted[papers.papers[k]] != c) {
              counted[papers.papers[k]] = c;
              ++count[c];
            }
  }
  DrawingView::Table t{"Communities", {"Community", "Name", "Authors"}, {}};
  if (withPapers) t.columns.push_back("Papers");
  for (int c = 1; c <= most; ++c) {
    // Numbers without a living author are skipped, so the first column may have gaps.
    if (authors[c] == 0) continue;
    t.rows.push_back({std::to_string(c), name[c], groupedText(authors[c])});
    if (withPapers) t.rows.back().push_back(groupedText(count[c]));
  }
  sections.push_back(std::move(t));
}

// A text on one line of its cell.
std::string cell(std::string text) {
  // Replaced one for one: a carriage return and line feed become two spaces. Otherwise a tab or
  // break would split the row.
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

std::vector<DrawingView::Table> networkSummary(const Graph& g, const AuthorPapers& papers) {
  const auto* paperCount = findProperty<IntegerProperty>(g, kPapers);
  const auto* label = findProperty<StringProperty>(g, "viewLabel");
  const auto* name = findProperty<StringProperty>(g, kName);
  std::vector<DrawingView::Table> sections;
  sections.push_back(overview(g, papers, paperCount));
  sections.push_back(mostProductive(g, paperCount, label, name));
  addCommunities(g, papers, sections);
  return sections;
}

void writeSummary(const std::vector<DrawingView::Table>& sections, std::ostream& out) {
  bool first = true;
  for (const DrawingView::Table& t : sections) {
    // Written ahead of a section rather than after it, so that no empty line ends the output.
    if (!first) out << '\n';
    first = false;
    auto row = [&](const std::vector<std::string>& cells) {
      for (std::size_t k = 0; k < cells.size(); ++k) out << (k ? "\t" : "") << cell(cells[k]);
      out << '\n';
    };
    row(t.columns);
    for (const auto& r : t.rows) row(r);
  }
}

}  // namespace bibnet
