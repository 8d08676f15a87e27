/*
 * Derives from a bibliography graph what a drawing shows: labels, sizes, groupings, years, facts
 * for the panel, neighbour lists and, on request, the papers behind each author. It handles graphs
 * with publication nodes as well as pure co-author networks, and one flag, whether any publication
 * exists, steers most choices. The steps fill a shared DrawingView in a fixed order, as later ones
 * read the labels and node years left by earlier ones. Per-node data is indexed by node id up to
 * the graph's id bound, so it may have entries for ids not in use. A year of 0 means unknown
 * throughout.
 */
#include "bibnet/drawingview.h"

// Before Qt, whose "emit" macro oneTBB uses as a name.
#include "machine/cores.h"
#include "norvane/layout/fm3/parallel.h"

#include "bibnet/summary.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bibnet/vocabulary.h"
#include "norvane/analysis/communities.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "norvane/graph/valuetext.h"
#include "zelbibtex/base.h"
#include "zelbibtex/readabletext.h"

namespace bibnet {

using namespace nrv;

namespace {

// Unscoped, since the values serve as plain ints: they fill kindOf and index the name pairs
// "Authors", "Publications".
enum Kind { Author = 0, Publication = 1 };

const std::string& textOf(const StringProperty* p, node n) {
  // A static empty string lets a missing property be answered by reference without dangling.
  static const std::string none;
  return p ? p->getNodeValue(n) : none;
}

// A title as read, without the braces that protect its case from BibTeX styles.
std::string withoutBraces(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // An escaped brace is part of the text and stays, without its backslash; other backslashes are
    // copied as they are. "{G}raph \{x\}" becomes "Graph {x}".
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '{' || s[i + 1] == '}'))
      out += s[++i];
    else if (s[i] != '{' && s[i] != '}')
      out += s[i];
  }
  return out;
}

// 1999 and 2005 give "1999–2005"; when both are equal or one is 0, a single year is shown, and two
// zeros give an empty text.
std::string yearsText(int first, int last) {
  if (first == 0 && last == 0) return "";
  if (first == last || last == 0) return std::to_string(first != 0 ? first : last);
  if (first == 0) return std::to_string(last);
  return std::to_string(first) + "\u2013" + std::to_string(last);
}

void addGroupings(const Graph& g, const std::vector<int>& kindOf, bool anyPublication,
                  DrawingView& v) {
  const unsigned bound = g.nodeIdBound();
  const auto* community = findProperty<IntegerProperty>(g, analysis::kCommunityProperty);
  if (community && community->numberOfNonDefaultValuatedNodes() > 0) {
    // Group -1 marks nodes outside any community, which go under "No community".
    DrawingView::Grouping c{"community", std::vector<int>(bound, -1), {}, "No community"};
    int most = 0;
    for (node n : g.nodes()) {
      const int k = community->getNodeValue(n);
      // Community numbers start at 1 and group indices at 0, hence the shift.
      if (k > 0) c.groups[n.id] = k - 1;
      most = std::max(most, k);
    }
    // Numbers that no node uses get a name as well, so that names[k - 1] always belongs to
    // community k.
    for (int k = 1; k <= most; ++k) c.names.push_back("Community " + std::to_string(k));
    // Named communities read "3: Ann Lee, Bob Cy: graphs, drawing, layout".
    if (const auto* label = findProperty<StringProperty>(g, kCommunityLabel))
      for (node n : g.nodes()) {
        const int k = community->getNodeValue(n);
        // Community 3 labelled "Ann Lee: graphs" is named "3. Ann Lee: graphs" at index 2. Each
        // labelled member sets the name again, so with differing labels the last node wins.
        if (k > 0 && !label->getNodeValue(n).empty())
          c.names[k - 1] = std::to_string(k) + ". " + label->getNodeValue(n);
      }
    v.groupings.push_back(std::move(c));
  }
  if (anyPublication) {
    // The Author and Publication values double as group indices here, so the names must stay in
    // the order of the enum.
    DrawingView::Grouping k{"kind", kindOf, {"Authors", "Publications"}, ""};
    v.groupings.push_back(std::move(k));
  }
  const auto* team = findProperty<StringProperty>(g, kLabTeam);
  if (team && team->numberOfNonDefaultValuatedNodes() > 0) {
    DrawingView::Grouping t{"team", std::vector<int>(bound, -1), {}, "No team", true, true};
    std::map<std::string, int> index;
    for (node n : g.nodes()) {
      if (kindOf.empty() ? false : kindOf[n.id] == Publication) {
        // Publications get -2 to keep them apart from authors without a team, who stay at -1.
        t.groups[n.id] = -2;
        continue;
      }
      const std::string& name = team->getNodeValue(n);
      if (name.empty()) continue;
      // emplace() inserts only a new name, with the next free number. That number equals
      // names.size() just when the name is new, so teams are numbered in order of first
      // appearance.
      auto it = index.emplace(name, static_cast<int>(t.names.size())).first;
      if (it->second == static_cast<int>(t.names.size())) t.names.push_back(name);
      t.groups[n.id] = it->second;
    }
    v.groupings.push_back(std::move(t));
  }
}

// Mean years of the nodes, and first and last years of the links.
void addYears(const Graph& g, const std::vector<int>& kindOf, bool anyPublication, DrawingView& v) {
  // A mean year stored in the graph takes precedence over one computed from publications.
  const auto* mean = findProperty<DoubleProperty>(g, kMeanYear);
  if (mean) {
    v.meanYear.assign(g.nodeIdBound(), 0);
    for (node n : g.nodes()) v.meanYear[n.id] = mean->getNodeValue(n);
  } else if (anyPublication && !v.firstYear.empty()) {
    // An author's mean year is that of its publications.
    v.meanYear.assign(g.nodeIdBound(), 0);
    for (node n : g.nodes()) {
      if (kindOf[n.id] == Publication) {
        v.meanYear[n.id] = v.firstYear[n.id];
        continue;
      }
      // Undated publications are skipped rather than averaged in as 0: years 2000, 0 and 2004 give
      // 2002. An author with no dated publication keeps 0.
      double sum = 0;
      unsigned counted = 0;
      for (edge e : g.incidentEdges(n)) {
        node p = g.opposite(e, n);
        if (kindOf[p.id] == Publication && v.firstYear[p.id] > 0) {
          sum += v.firstYear[p.id];
          ++counted;
        }
      }
      if (counted > 0) v.meanYear[n.id] = sum / counted;
    }
  }
  const auto* first = findProperty<IntegerProperty>(g, kFirstYear);
  const auto* last = findProperty<IntegerProperty>(g, kLastYear);
  const auto* year = findProperty<IntegerProperty>(g, kYear);
  if (!first && !year) return;
  v.linkFirstYear.assign(g.edgeIdBound(), 0);
  v.linkLastYear.assign(g.edgeIdBound(), 0);
  for (edge e : g.edges()) {
    const int y = year ? countedYear(year->getEdgeValue(e)) : 0;
    // The link's own first and last years win; where they are 0, its single year stands for both
    // ends, and with neither the link stays at 0.
    v.linkFirstYear[e.id] = first && first->getEdgeValue(e) != 0 ? first->getEdgeValue(e) : y;
    v.linkLastYear[e.id] = last && last->getEdgeValue(e) != 0 ? last->getEdgeValue(e) : y;
  }
}

// Publications (a key or a title) told from authors, and every node's label: a title without
// its braces, else "viewLabel", else the name.
std::vector<int> addKindsAndLabels(const Graph& g, const fm3::Workers& workers, DrawingView& v) {
  const auto* key = findProperty<StringProperty>(g, kKey);
  const auto* title = findProperty<StringProperty>(g, kTitle);
  const auto* label = findProperty<StringProperty>(g, "viewLabel");
  const auto* name = findProperty<StringProperty>(g, kName);
  // Ids not in use stay Author, so anything that counts kinds must go over g.nodes() and not over
  // this vector.
  std::vector<int> kindOf(g.nodeIdBound(), Author);
  v.labels.assign(g.nodeIdBound(), "");
  const std::vector<node>& nodes = g.nodes();
  // Each task writes only the elements of its own node, and both vectors already have their full
  // size, so no locking is needed.
  workers.forEach(nodes.size(), 4096, [&](std::size_t k) {
    const node n = nodes[k];
    const bool publication = !textOf(key, n).empty() || !textOf(title, n).empty();
    kindOf[n.id] = publication ? Publication : Author;
    const std::string& t = textOf(title, n);
    const std::string& l = textOf(label, n);
    // Only titles lose their braces; "viewLabel" and the name are taken unchanged.
    v.labels[n.id] = !t.empty() ? withoutBraces(t) : !l.empty() ? l : textOf(name, n);
  });
  return kindOf;
}

void addSizes(const Graph& g, DrawingView& v) {
  const auto* papers = findProperty<IntegerProperty>(g, kPapers);
  if (!papers) return;
  v.sizes.assign(g.nodeIdBound(), 0);
  // Negative paper counts are drawn as 0.
  for (node n : g.nodes()) v.sizes[n.id] = std::max(0, papers->getNodeValue(n));
  v.sizeOne = "paper";
  v.sizeMany = v.sizeLegend = "papers";
}

void addKindsAndTitle(const Graph& g, const std::vector<int>& kindOf, bool anyPublication,
                      DrawingView& v) {
  size_t authors = 0;
  // Counted over the nodes, since kindOf also has entries for unused ids.
  for (node n : g.nodes()) authors += kindOf[n.id] == Author;
  if (anyPublication) {
    // Kinds are handed over only when there are publications; otherwise `kinds` stays as it was
    // and only "Authors" is named.
    v.kinds = kindOf;
    v.kindNames = {"Authors", "Publications"};
    v.title = "Authors and publications: " + groupedText(authors) +
              (authors == 1 ? " author" : " authors") + ", " +
              groupedText(g.numberOfNodes() - authors) + " publications";
  } else {
    v.kindNames = {"Authors"};
    v.title =
        "Co-author network: " + groupedText(authors) + (authors == 1 ? " author" : " authors");
  }
}

// A node's first and last years: its own, else its year.
void addNodeYears(const Graph& g, DrawingView& v) {
  const auto* firstYear = findProperty<IntegerProperty>(g, kFirstYear);
  const auto* lastYear = findProperty<IntegerProperty>(g, kLastYear);
  const auto* year = findProperty<IntegerProperty>(g, kYear);
  // With no year property at all the vectors stay empty, and later steps test for that before
  // indexing them.
  if (!firstYear && !lastYear && !year) return;
  v.firstYear.assign(g.nodeIdBound(), 0);
  v.lastYear.assign(g.nodeIdBound(), 0);
  for (node n : g.nodes()) {
    const int own = year ? countedYear(year->getNodeValue(n)) : 0;
    const int f = firstYear ? firstYear->getNodeValue(n) : 0;
    const int l = lastYear ? lastYear->getNodeValue(n) : 0;
    // Each end falls back separately: a publication with only the year 2004 gets 2004 as both
    // first and last.
    v.firstYear[n.id] = f != 0 ? f : own;
    v.lastYear[n.id] = l != 0 ? l : own;
  }
}

// Papers and years of an author of the plug-in's graph are those of its publications; its own
// years, when it has any, stay.
size_t publicationsAndYears(const Graph& g, node n, const std::vector<int>& kindOf,
                            const DrawingView& v, int& first, int& last) {
  std::vector<unsigned> seen;
  // Settled before the loop, because `first` and `last` change inside it and would otherwise look
  // like the author's own years after the first dated publication.
  const bool ownYears = first != 0 || last != 0;
  for (edge e : g.incidentEdges(n)) {
    node p = g.opposite(e, n);
    if (kindOf[p.id] != Publication) continue;
    // Several links to one publication count once. The linear search suits the list of a single
    // author.
    if (std::find(seen.begin(), seen.end(), p.id) != seen.end()) continue;
    seen.push_back(p.id);
    const int y = v.firstYear.empty() ? 0 : v.firstYear[p.id];
    // The publication is already counted at this point, so undated ones add to the papers but not
    // to the years. Publications of 2003, 0 and 1999 give 3 papers and the years 1999 to 2003.
    if (ownYears || y == 0) continue;
    first = first != 0 ? std::min(first, y) : y;
    last = std::max(last, y);
  }
  return seen.size();
}

// The panel: an author's name, papers, years, community and team; a publication's year and key.
// A fact no node has is left out.
void addFacts(const Graph& g, const std::vector<int>& kindOf, bool anyPublication,
              const fm3::Workers& workers, DrawingView& v) {
  const unsigned bound = g.nodeIdBound();
  // Every value starts empty, and a fact whose values all stay empty is dropped at the end.
  DrawingView::Fact fullName{"Name", std::vector<std::string>(bound)},
      paperCount{"Papers", std::vector<std::string>(bound)},
      years{"Years", std::vector<std::string>(bound)},
      communityFact{"Community", std::vector<std::string>(bound)},
      teamFact{"Team", std::vector<std::string>(bound)},
      yearFact{"Year", std::vector<std::string>(bound)},
      keyFact{"Key", std::vector<std::string>(bound)},
      spellingFact{"Spellings", std::vector<std::string>(bound)};
  const auto* key = findProperty<StringProperty>(g, kKey);
  const auto* name = findProperty<StringProperty>(g, kName);
  const auto* papers = findProperty<IntegerProperty>(g, kPapers);
  const auto* spellings = findProperty<StringVectorProperty>(g, kSpellings);
  const auto* community = findProperty<IntegerProperty>(g, analysis::kCommunityProperty);
  const auto* team = findProperty<StringProperty>(g, kLabTeam);
  // Each node writes its own values only, so that the nodes share out over threads.
  const std::vector<node>& nodes = g.nodes();
  workers.forEach(nodes.size(), 4096, [&](std::size_t k) {
    const node n = nodes[k];
    if (kindOf[n.id] == Publication) {
      // Publications fill only their year and key, then leave; the rest of the body is for
      // authors.
      const int y = v.firstYear.empty() ? 0 : v.firstYear[n.id];
      if (y != 0) yearFact.values[n.id] = std::to_string(y);
      keyFact.values[n.id] = textOf(key, n);
      return;
    }
    const std::string& full = textOf(name, n);
    // The full name appears only where the label shows something else, which avoids saying it
    // twice.
    if (full != v.labels[n.id]) fullName.values[n.id] = full;
    // Local copies, because publicationsAndYears() may widen them while it counts; the view itself
    // is not changed.
    int first = v.firstYear.empty() ? 0 : v.firstYear[n.id];
    int last = v.lastYear.empty() ? 0 : v.lastYear[n.id];
    // A stored paper count is preferred; otherwise publications are counted through the links,
    // which may also set `first` and `last`.
    if (papers)
      paperCount.values[n.id] = std::to_string(papers->getNodeValue(n));
    else if (anyPublication)
      paperCount.values[n.id] = std::to_string(publicationsAndYears(g, n, kindOf, v, first, last));
    // Must follow the counting above, which can supply the years.
    years.values[n.id] = yearsText(first, last);
    // The panel shows the community number as stored, not the zero-based group index.
    if (community && community->getNodeValue(n) > 0)
      communityFact.values[n.id] = std::to_string(community->getNodeValue(n));
    if (team) teamFact.values[n.id] = team->getNodeValue(n);
    // The spellings behind a node, when it gathers more than one.
    if (spellings && spellings->getNodeValue(n).size() > 1) {
      std::string all;
      for (const std::string& w : spellings->getNodeValue(n)) all += (all.empty() ? "" : "; ") + w;
      spellingFact.values[n.id] = all;
    }
  });
  // The order here is the order of the facts in the view. Facts are moved out, so these locals are
  // spent afterwards.
  for (DrawingView::Fact* f : {&fullName, &paperCount, &years, &communityFact, &teamFact,
                               &spellingFact, &yearFact, &keyFact})
    if (std::any_of(f->values.begin(), f->values.end(),
                    [](const std::string& s) { return !s.empty(); }))
      v.facts.push_back(std::move(*f));
}

void addLists(bool anyPublication, DrawingView& v) {
  using List = DrawingView::List;
  if (anyPublication) {
    // With publications in the graph, co-authors are reached through a Publication node in
    // between; the lists of direct neighbours pass -1 instead.
    v.lists.push_back({Author, "Co-authors", Author, Publication, List::ByWeight});
    v.lists.push_back({Author, "Publications", Publication, -1, List::ByYear});
    v.lists.push_back({Publication, "Authors", Author, -1, List::ByLabel});
  } else {
    v.lists.push_back({Author, "Co-authors", Author, -1, List::ByWeight});
  }
}

}  // namespace

DrawingView drawingView(const Graph& g) {
  DrawingView v;
  const fm3::Workers workers(machine::usableCores());
  // Comes first, since the other steps need the kinds and addFacts() compares names with the
  // labels.
  const std::vector<int> kindOf = addKindsAndLabels(g, workers, v);
  bool anyPublication = false;
  // Found in a pass of its own after the threads are done, so they share no flag.
  for (node n : g.nodes()) anyPublication = anyPublication || kindOf[n.id] == Publication;
  addSizes(g, v);
  v.isolatedName = "authors without co-authors";
  addKindsAndTitle(g, kindOf, anyPublication, v);
  // Must precede addYears() and addFacts(), which read the node years to derive an author's mean
  // year and span.
  addNodeYears(g, v);
  addGroupings(g, kindOf, anyPublication, v);
  addYears(g, kindOf, anyPublication, v);
  addFacts(g, kindOf, anyPublication, workers, v);
  addLists(anyPublication, v);
  return v;
}

DrawingView drawingView(const Graph& network, const AuthorPapers& papers, bool withDocuments) {
  // The network alone gives the basic view; the summary and the documents also need the papers of
  // each author.
  DrawingView v = drawingView(network);
  v.summary = networkSummary(network, papers);
  if (withDocuments) addDocuments(v, network, papers);
  return v;
}

void addDocuments(DrawingView& v, const Graph& network, const AuthorPapers& papers) {
  // Without publications the view gets neither documents nor headings.
  if (papers.publications.empty()) return;
  v.nodeDocuments.assign(network.nodeIdBound(), {});
  // Marks the publications some author of the network has, so that only their titles are
  // converted. It uses char, not bool, so that each flag is an element of its own.
  std::vector<char> listed(papers.publications.size(), 0);
  for (node n : network.nodes())
    if (n.id + 1 < papers.start.size()) {
      // Offsets into the shared index list: with start[n] = 4 and start[n + 1] = 7, node n has the
      // papers at positions 4, 5 and 6.
      const auto from = papers.papers.begin() + static_cast<std::ptrdiff_t>(papers.start[n.id]),
                 to = papers.papers.begin() + static_cast<std::ptrdiff_t>(papers.start[n.id + 1]);
      // The values are indices into papers.publications and, unchanged, into v.documents.
      v.nodeDocuments[n.id].assign(from, to);
      for (auto d = from; d != to; ++d) listed[*d] = 1;
    }
  // One entry per publication, listed or not, so that the indices held by the nodes stay right;
  // unlisted ones remain blank.
  v.documents.assign(papers.publications.size(), {});
  // Titles are read as text side by side: each costs microseconds, and there are millions.
  const fm3::Workers workers(machine::usableCores());
  workers.forEach(papers.publications.size(), 1024, [&](size_t k) {
    if (!listed[k]) return;
    std::string text = k < papers.titles.size() ? papers.titles[k] : std::string();
    try {
      // If this throws, the assignment does not happen and `text` still holds the title as
      // written.
      text = zelbib::readableText(text);
    } catch (const zelbib::parsing_error&) {
      // A title the value grammar refuses is shown as written.
    }
    // A publication without a recorded year gets 0.
    v.documents[k] = {std::move(text), k < papers.years.size() ? papers.years[k] : 0};
  });
  v.documentsHeading = "Papers";
  v.sharedHeading = "Joint papers";
}

}  // namespace bibnet
