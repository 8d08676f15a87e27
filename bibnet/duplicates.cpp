#include "bibnet/duplicates.h"

// Before Qt, whose "emit" macro oneTBB uses as a name.
#include "machine/cores.h"
#include "norvane/layout/fm3/parallel.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <string_view>

#include "bibnet/vocabulary.h"
#include "norvane/graph/flatindex.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"

namespace bibnet {

using namespace nrv;

std::string doiKey(const std::string& doi) {
  std::string d;
  for (char c : doi)
    if (!std::isspace(static_cast<unsigned char>(c)))
      d += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Blanks are gone and letters lowered by now, so "DOI: 10.1/AB" matches "doi:" and gives
  // "10.1/ab". At most one prefix is cut.
  for (const char* prefix :
       {"https://doi.org/", "http://doi.org/", "https://dx.doi.org/", "http://dx.doi.org/", "doi:"})
    if (d.rfind(prefix, 0) == 0) return d.substr(std::string(prefix).size());
  return d;
}

std::string titleKey(const std::string& title) {
  // TeX commands go with their name (\"o reads o, \ss and \LaTeX read nothing), then the text
  // is compared in compatibility form without its marks.
  std::string plain;
  for (size_t i = 0; i < title.size(); ++i) {
    if (title[i] != '\\') {
      plain += title[i];
      continue;
    }
    ++i;
    if (i < title.size() && std::isalpha(static_cast<unsigned char>(title[i])))
      while (i + 1 < title.size() && std::isalpha(static_cast<unsigned char>(title[i + 1]))) ++i;
  }
  // ASCII is its own compatibility form; most titles are, and Qt's forms cost far more.
  if (std::all_of(plain.begin(), plain.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string kept;
    for (char c : plain)
      if (std::isalnum(static_cast<unsigned char>(c)))
        kept += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kept;
  }
  const QString folded = QString::fromUtf8(plain.data(), static_cast<qsizetype>(plain.size()))
                             .normalized(QString::NormalizationForm_KD)
                             .toCaseFolded();
  QString kept;
  for (QChar c : folded)
    if (c.isLetterOrNumber()) kept += c;
  const QByteArray bytes = kept.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

namespace {

// Where a paper stands in its venue, compared by letters and digits ("1--3" is "1-3").
std::string placeKey(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::vector<DuplicateMerge> mergeDuplicatePublications(Graph& g, unsigned threads) {
  std::vector<DuplicateMerge> merges;
  const auto* key = findProperty<StringProperty>(g, kKey);
  if (key == nullptr || key->numberOfNonDefaultValuatedNodes() == 0) return merges;
  const auto* doi = findProperty<StringProperty>(g, kDoi);
  const auto* title = findProperty<StringProperty>(g, kTitle);
  const auto* year = findProperty<IntegerProperty>(g, kYear);
  const StringProperty* place[] = {findProperty<StringProperty>(g, kVolume),
                                   findProperty<StringProperty>(g, kNumber),
                                   findProperty<StringProperty>(g, kPages)};
  auto doiOf = [&](node p) { return doi ? doiKey(doi->getNodeValue(p)) : std::string(); };
  // The first author is the one linked first, as the import links them in order.
  auto firstAuthor = [&](node p) -> long {
    for (edge e : g.incidentEdges(p)) {
      node a = g.opposite(e, p);
      if (key->getNodeValue(a).empty()) return a.id;
    }
    return -1;
  };
  // Same title, year and first author, but another DOI, volume, number or pages (editorials of
  // a journal's issues, say): two papers.
  auto apart = [&](node p, node q) {
    const std::string dp = doiOf(p), dq = doiOf(q);
    if (!dp.empty() && !dq.empty() && dp != dq) return true;
    for (const StringProperty* f : place) {
      if (f == nullptr) continue;
      const std::string a = placeKey(f->getNodeValue(p)), b = placeKey(f->getNodeValue(q));
      if (!a.empty() && !b.empty() && a != b) return true;
    }
    return false;
  };
  // The keys of each publication side by side (the graph is only read), then compared in order.
  const std::vector<node>& nodes = g.nodes();
  // Millions of short keys, kept in one text per block of publications rather than each in
  // memory of its own, which would cost as much again to free.
  constexpr size_t kBlock = 1024;
  struct Keys {
    std::uint32_t doiAt = 0, doiSize = 0, titleAt = 0, titleSize = 0;  // in its block's text
    std::uint64_t doiHash = 0, titleHash = 0;
  };
  std::vector<Keys> keys(nodes.size());
  std::vector<std::string> texts((nodes.size() + kBlock - 1) / kBlock);
  fm3::Workers workers(threads != 0 ? threads : machine::usableCores());
  workers.forEach(texts.size(), 1, [&](size_t b) {
    std::string& text = texts[b];
    const size_t end = std::min(nodes.size(), (b + 1) * kBlock);
    for (size_t i = b * kBlock; i < end; ++i) {
      const node p = nodes[i];
      if (key->getNodeValue(p).empty()) continue;
      Keys& k = keys[i];
      k.doiAt = static_cast<std::uint32_t>(text.size());
      text += doiOf(p);
      k.doiSize = static_cast<std::uint32_t>(text.size() - k.doiAt);
      k.titleAt = static_cast<std::uint32_t>(text.size());
      if (title) text += titleKey(title->getNodeValue(p));
      if (text.size() > k.titleAt)
        text += '\n' + std::to_string(year ? year->getNodeValue(p) : 0) + '\n' +
                std::to_string(firstAuthor(p));
      k.titleSize = static_cast<std::uint32_t>(text.size() - k.titleAt);
    }
    for (size_t i = b * kBlock; i < end; ++i) {
      keys[i].doiHash = textHash(std::string_view(text).substr(keys[i].doiAt, keys[i].doiSize));
      keys[i].titleHash =
          textHash(std::string_view(text).substr(keys[i].titleAt, keys[i].titleSize));
    }
  });
  auto doiKeyOf = [&](size_t i) {
    return std::string_view(texts[i / kBlock]).substr(keys[i].doiAt, keys[i].doiSize);
  };
  auto titleKeyOf = [&](size_t i) {
    return std::string_view(texts[i / kBlock]).substr(keys[i].titleAt, keys[i].titleSize);
  };
  // Who is kept is decided key by key, in node order: the publications are dealt out by their
  // keys' hashes into groups that are decided side by side, and the merges listed in node order.
  constexpr size_t kNone = SIZE_MAX;
  const unsigned groups = workers.threads() > 1 ? 64 : 1;
  std::vector<size_t> keptOf(nodes.size(), kNone);
  std::vector<DuplicateMerge::Reason> reasonOf(nodes.size());
  // The publications that `takes` are dealt out by `hashOf`; `decide(first, last)` is called
  // for each group, on any thread, with its members in node order.
  auto inGroups = [&](auto hashOf, auto takes, auto decide) {
    std::vector<std::uint32_t> start(groups + 1, 0);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (takes(i)) ++start[hashOf(i) % groups + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<std::uint32_t> members(start.back()), fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (takes(i)) members[fill[hashOf(i) % groups]++] = static_cast<std::uint32_t>(i);
    workers.forEach(groups, 1, [&](size_t group) {
      decide(members.data() + start[group], members.data() + start[group + 1]);
    });
  };
  // The first publication of each DOI.
  auto byDoi = [&](const std::uint32_t* first, const std::uint32_t* last) {
    FlatIndex index;
    std::vector<size_t> firstOfDoi;
    for (const std::uint32_t* m = first; m != last; ++m) {
      const std::string_view d = doiKeyOf(*m);
      const auto [at, fresh] = index.findOrAdd(
          keys[*m].doiHash, [&](std::uint32_t n) { return doiKeyOf(firstOfDoi[n]) == d; });
      if (fresh) {
        firstOfDoi.push_back(*m);
      } else {
        keptOf[*m] = firstOfDoi[at];
        reasonOf[*m] = DuplicateMerge::SameDoi;
      }
    }
  };
  inGroups([&](size_t i) { return keys[i].doiHash; }, [&](size_t i) { return keys[i].doiSize > 0; },
           byDoi);
  // The publications of each title key, chained in order; a later one joins the first it fits.
  std::vector<size_t> nextOfTitle(nodes.size(), kNone);
  auto byTitle = [&](const std::uint32_t* first, const std::uint32_t* last) {
    FlatIndex index;
    std::vector<size_t> firstOfTitle, lastOfTitle;
    for (const std::uint32_t* m = first; m != last; ++m) {
      const size_t i = *m;
      const std::string_view t = titleKeyOf(i);
      const auto [at, fresh] = index.findOrAdd(
          keys[i].titleHash, [&](std::uint32_t n) { return titleKeyOf(firstOfTitle[n]) == t; });
      if (fresh) {
        firstOfTitle.push_back(i);
        lastOfTitle.push_back(i);
        continue;
      }
      size_t kept = firstOfTitle[at];
      while (kept != kNone && apart(nodes[i], nodes[kept])) kept = nextOfTitle[kept];
      if (kept == kNone) {
        nextOfTitle[lastOfTitle[at]] = i;
        lastOfTitle[at] = i;
        continue;
      }
      keptOf[i] = kept;
      reasonOf[i] = DuplicateMerge::SameTitleYearAndFirstAuthor;
    }
  };
  inGroups([&](size_t i) { return keys[i].titleHash; },
           [&](size_t i) { return keys[i].titleSize > 0 && keptOf[i] == kNone; }, byTitle);
  std::vector<std::string>().swap(texts);
  std::vector<Keys>().swap(keys);
  std::vector<node> gone;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (keptOf[i] == kNone) continue;
    merges.push_back(
        {key->getNodeValue(nodes[keptOf[i]]), key->getNodeValue(nodes[i]), reasonOf[i]});
    gone.push_back(nodes[i]);
  }
  g.delNodes(gone);
  return merges;
}

void writeDuplicatesReport(const std::vector<DuplicateMerge>& merges, std::ostream& out) {
  out << "kept\tdropped\treason\n";
  for (const DuplicateMerge& m : merges)
    out << m.keptKey << '\t' << m.droppedKey << '\t'
        << (m.reason == DuplicateMerge::SameDoi ? "same DOI" : "same title, year and first author")
        << '\n';
}

}  // namespace bibnet
