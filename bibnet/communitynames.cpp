#include "bibnet/communitynames.h"

// Before Qt, whose "emit" macro oneTBB uses as a name.
#include "machine/cores.h"
#include "norvane/layout/fm3/parallel.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "bibnet/vocabulary.h"
#include "norvane/analysis/communities.h"
#include "norvane/graph/graph.h"
#include "norvane/graph/lookup.h"
#include "zelbibtex/base.h"
#include "zelbibtex/readabletext.h"

namespace bibnet {

using namespace nrv;

namespace {

const std::unordered_set<std::string>& stopWords() {
  static const std::unordered_set<std::string> words = {
      // English
      "the", "and", "for", "with", "from", "into", "onto", "its", "are", "was", "were", "has",
      "have", "not", "but", "you", "your", "our", "their", "this", "that", "these", "those",
      "which", "what", "how", "why", "when", "who", "all", "any", "can", "via", "using", "use",
      "based", "new", "one", "two", "some", "more", "over", "under", "between", "about", "than",
      "them", "they", "his", "her", "also", "other", "part", "toward", "towards", "without",
      // German
      "der", "die", "das", "und", "mit", "von", "für", "ein", "eine", "einer", "eines", "dem",
      "den", "des", "zur", "zum", "auf", "aus", "bei", "ist", "sind", "oder", "nicht", "als", "wie",
      "über", "unter", "nach", "durch", "sich", "auch", "noch", "bis", "vom",
      // French
      "les", "des", "une", "pour", "par", "sur", "dans", "avec", "aux", "est", "sont", "qui", "que",
      "ses", "son", "leur", "leurs", "pas", "plus", "entre", "sous", "vers", "chez", "cette", "ces",
      "comme", "mais", "nous", "vous", "ils", "elle", "elles", "du", "de", "la", "le", "et", "en",
      "au"};
  return words;
}

}  // namespace

std::vector<std::string> titleWords(const std::string& title) {
  std::string text = title;
  try {
    text = zelbib::readableText(title);
  } catch (const zelbib::parsing_error&) {
    // Text the value grammar refuses is compared as it stands.
  }
  std::vector<std::string> words;
  // ASCII folds and splits alike without Qt, at a fraction of the cost.
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string word;
    auto flush = [&] {
      if (word.size() >= 3 && stopWords().count(word) == 0 &&
          std::find(words.begin(), words.end(), word) == words.end())
        words.push_back(word);
      word.clear();
    };
    for (char c : text) {
      if (std::isalpha(static_cast<unsigned char>(c)))
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      else
        flush();
    }
    flush();
    return words;
  }
  const QString folded =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
  QString word;
  auto flush = [&] {
    if (word.size() >= 3) {
      const QByteArray bytes = word.toUtf8();
      std::string w(bytes.constData(), static_cast<size_t>(bytes.size()));
      if (stopWords().count(w) == 0 && std::find(words.begin(), words.end(), w) == words.end())
        words.push_back(std::move(w));
    }
    word.clear();
  };
  for (QChar c : folded) {
    if (c.isLetter())
      word += c;
    else
      flush();
  }
  flush();
  return words;
}

void nameCommunities(const Graph& source, Graph& network, const AuthorPapers& papers,
                     unsigned threads) {
  const auto* community = findProperty<IntegerProperty>(network, analysis::kCommunityProperty);
  if (community == nullptr || community->numberOfNonDefaultValuatedNodes() == 0) return;
  const auto* paperCount = findProperty<IntegerProperty>(network, kPapers);
  const auto* label = findProperty<StringProperty>(network, "viewLabel");
  const auto* title = findProperty<StringProperty>(source, kTitle);

  // Words of every title, and in how many titles each occurs.
  std::vector<std::vector<unsigned>> wordsOf(papers.publications.size());
  std::vector<std::string> vocabulary;
  std::unordered_map<std::string, unsigned> wordId;
  std::vector<unsigned> df;
  if (title != nullptr) {
    // The titles are read side by side a block at a time, and their words numbered in order.
    const fm3::Workers workers(threads != 0 ? threads : machine::usableCores());
    const size_t count = papers.publications.size(), block = size_t(1) << 16;
    std::vector<std::vector<std::string>> words(std::min(count, block));
    for (size_t from = 0; from < count; from += block) {
      const size_t to = std::min(count, from + block);
      workers.forEach(to - from, 256, [&](size_t i) {
        words[i] = titleWords(title->getNodeValue(papers.publications[from + i]));
      });
      for (size_t p = from; p < to; ++p)
        for (std::string& w : words[p - from]) {
          auto [it, fresh] = wordId.emplace(w, static_cast<unsigned>(vocabulary.size()));
          if (fresh) {
            vocabulary.push_back(std::move(w));
            df.push_back(0);
          }
          ++df[it->second];
          wordsOf[p].push_back(it->second);
        }
    }
  }

  std::map<int, std::vector<node>> members;
  for (node n : network.nodes())
    if (community->getNodeValue(n) > 0) members[community->getNodeValue(n)].push_back(n);
  auto* out = network.getProperty<StringProperty>(kCommunityLabel);
  const double total = static_cast<double>(std::max<size_t>(1, papers.publications.size()));
  std::vector<unsigned> seenBy(papers.publications.size(), 0), tf(vocabulary.size(), 0);
  std::vector<unsigned> touched;
  for (auto& [c, who] : members) {
    std::stable_sort(who.begin(), who.end(), [&](node a, node b) {
      return (paperCount ? paperCount->getNodeValue(a) : 0) >
             (paperCount ? paperCount->getNodeValue(b) : 0);
    });
    std::string name;
    for (size_t k = 0; k < who.size() && k < 2; ++k)
      name += (k ? ", " : "") + (label ? label->getNodeValue(who[k]) : std::to_string(who[k].id));
    // Words of the community's papers, each paper once.
    touched.clear();
    unsigned own = 0;
    for (node n : who)
      for (size_t j = papers.start.empty() ? 0 : papers.start[n.id];
           !papers.start.empty() && j < papers.start[n.id + 1]; ++j) {
        const unsigned p = papers.papers[j];
        if (seenBy[p] == static_cast<unsigned>(c)) continue;
        seenBy[p] = static_cast<unsigned>(c);
        ++own;
        for (unsigned w : wordsOf[p])
          if (tf[w]++ == 0) touched.push_back(w);
      }
    std::vector<std::pair<double, unsigned>> scored;
    for (unsigned w : touched) {
      if (own < 2 || tf[w] >= 2)
        scored.push_back({tf[w] / static_cast<double>(own) * std::log(total / df[w]), w});
      tf[w] = 0;
    }
    std::sort(scored.begin(), scored.end(), [&](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : vocabulary[a.second] < vocabulary[b.second];
    });
    for (size_t k = 0; k < scored.size() && k < 3; ++k)
      name += (k ? ", " : ": ") + vocabulary[scored[k].second];
    for (node n : who) out->setNodeValue(n, name);
  }
}

}  // namespace bibnet
