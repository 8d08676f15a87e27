/*
 * Turns paper titles into lists of comparable words and gives every community of a co-author
 * network a label made of its leading authors and its most characteristic title words. Titles pass
 * through titleWords() into TitleWords, a numbered vocabulary that counts the titles each word
 * occurs in. Namer then scores the words of one community at a time against those counts. The
 * vocabulary can be built ahead on a background thread by TitleWordsAside; nameCommunities()
 * collects it there, or builds it itself. Parallel steps write only to slots of their own, and the
 * labels are stored afterwards on the calling thread.
 */
#include "bibnet/communitynames.h"

// Before Qt, whose "emit" macro oneTBB uses as a name.
#include "machine/cores.h"
#include "norvane/layout/fm3/parallel.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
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

// Words are looked up after case folding and as UTF-8, so an entry must be lower case to match.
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
  // Text without commands and braces reads as itself but for its blanks, and blanks split words
  // all the same; most titles are such text.
  const bool plain = std::none_of(title.begin(), title.end(), [](char c) {
    return c == '\\' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 3;
  });
  // Filled only for titles that need TeX reading; a plain title is used through a reference,
  // without a copy.
  std::string readable;
  if (!plain) {
    readable = title;
    try {
      readable = zelbib::readableText(title);
    } catch (const zelbib::parsing_error&) {
      // Text the value grammar refuses is compared as it stands.
    }
  }
  const std::string& text = plain ? title : readable;
  // Kept in order of first appearance and without repeats. TitleWords relies on this: a word
  // counts once per title however often the title repeats it.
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
    // Anything but a letter ends a word, digits and hyphens too: "3D-graph drawing" gives "graph"
    // and "drawing", as "d" is too short.
    for (char c : text) {
      if (std::isalpha(static_cast<unsigned char>(c)))
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      else
        flush();
    }
    // The last word has no separator after it and would be lost without this call.
    flush();
    return words;
  }
  const QString folded =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
  QString word;
  auto flush = [&] {
    // The length is taken before the conversion to UTF-8, in UTF-16 units: "für" has 3 here but 4
    // bytes afterwards.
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

namespace {

// Title words numbered, each title's as ids and each word's count of titles. Words go to shards
// by hash, each shard numbered by one thread; an id is its number in the shard times the
// shards plus the shard, so ids have gaps but need no order, as names compare words by text.
struct TitleWords {
  // Shard numbers are stored as unsigned char, so this may not exceed 256. Word 5 of shard 3 gets
  // the id 5 * 64 + 3 = 323.
  static constexpr unsigned kShards = 64;
  std::vector<size_t> start;  // by publication index: [start[p], start[p + 1]) of `ids`
  std::vector<unsigned> ids;
  std::vector<std::string> vocabulary;  // by id
  std::vector<unsigned> df;             // by id

  TitleWords(const std::vector<std::string>& titles, const fm3::Workers& workers) {
    // Blocks of 65536 titles bound how many split titles are held as strings at once; only ids and
    // one copy of each vocabulary word outlast a block.
    const size_t count = titles.size(), block = size_t(1) << 16;
    start.assign(count + 1, 0);
    std::vector<std::unordered_map<std::string, unsigned>> shards(kShards);
    std::vector<std::vector<std::string>> shardWords(kShards);
    std::vector<std::vector<unsigned>> shardDf(kShards);
    std::vector<std::vector<std::string>> words(std::min(count, block));
    std::vector<std::vector<unsigned char>> shardOf(words.size());
    std::vector<size_t> bucketStart(kShards + 1);
    std::vector<std::pair<unsigned, unsigned>> bucketed;  // (title in block, word in title)
    // The titles are read side by side a block at a time.
    for (size_t from = 0; from < count; from += block) {
      const size_t to = std::min(count, from + block);
      workers.forEach(to - from, 256, [&](size_t i) {
        words[i] = titleWords(titles[from + i]);
        shardOf[i].resize(words[i].size());
        for (size_t j = 0; j < words[i].size(); ++j)
          shardOf[i][j] =
              static_cast<unsigned char>(std::hash<std::string>{}(words[i][j]) % kShards);
      });
      // Counting sort of the block's words by shard. Counts go one place to the right, so that the
      // running sum turns them into start positions: 2, 0 and 3 words give 0, 2, 2, 5.
      std::fill(bucketStart.begin(), bucketStart.end(), 0);
      for (size_t p = from; p < to; ++p) {
        start[p + 1] = start[p] + words[p - from].size();
        for (unsigned char sh : shardOf[p - from]) ++bucketStart[sh + 1];
      }
      for (unsigned sh = 0; sh < kShards; ++sh) bucketStart[sh + 1] += bucketStart[sh];
      bucketed.resize(bucketStart[kShards]);
      // A copy serves as write cursors, because bucketStart itself is still needed to bound each
      // shard's range below.
      std::vector<size_t> fill(bucketStart.begin(), bucketStart.end() - 1);
      for (size_t i = 0; i < to - from; ++i)
        for (size_t j = 0; j < shardOf[i].size(); ++j)
          bucketed[fill[shardOf[i][j]]++] = {static_cast<unsigned>(i), static_cast<unsigned>(j)};
      // Sized before the threads start: each word then has a fixed slot to write to, and nothing
      // reallocates meanwhile.
      ids.resize(start[to]);
      // One task owns a shard's map, word list and counts, so they need no locks. Different tasks
      // may move strings out of the same title, but never the same string.
      workers.forEach(kShards, 1, [&](size_t sh) {
        auto& map = shards[sh];
        for (size_t b = bucketStart[sh]; b < bucketStart[sh + 1]; ++b) {
          const auto [i, j] = bucketed[b];
          std::string& w = words[i][j];
          auto found = map.find(w);
          unsigned local;
          if (found == map.end()) {
            local = static_cast<unsigned>(shardWords[sh].size());
            // The map takes a copy of the word here, so the string may be moved away only after
            // this.
            map.emplace(w, local);
            shardWords[sh].push_back(std::move(w));
            shardDf[sh].push_back(0);
          } else {
            local = found->second;
          }
          ++shardDf[sh][local];
          ids[start[from + i] + j] = local * kShards + static_cast<unsigned>(sh);
        }
      });
    }
    // The fullest shard sets the size. Gaps left by smaller shards hold an empty word with count
    // 0, and no entry of `ids` points to them.
    size_t most = 0;
    for (const auto& w : shardWords) most = std::max(most, w.size());
    vocabulary.resize(most * kShards);
    df.assign(most * kShards, 0);
    for (unsigned sh = 0; sh < kShards; ++sh) {
      // The shard's map is released before its words move on, which keeps peak memory down.
      shards[sh] = {};
      for (size_t local = 0; local < shardWords[sh].size(); ++local) {
        vocabulary[local * kShards + sh] = std::move(shardWords[sh][local]);
        df[local * kShards + sh] = shardDf[sh][local];
      }
    }
  }
};

// The name of one community from its members, those with most papers first.
struct Namer {
  const IntegerProperty* paperCount;
  const StringProperty* label;
  const AuthorPapers& papers;
  const TitleWords* words;
  // Number of publications, at least 1: the numerator of the rarity term.
  double total;

  // What one thread reuses from community to community.
  struct Scratch {
    // `tf` is indexed by word id and must be all zero between calls; `touched` lists the ids to
    // score and reset, `own` the community's papers.
    std::vector<unsigned> tf, touched, own;
  };

  // Reorders `who` in place. The caller may hand the same Scratch to one call at a time only.
  std::string name(std::vector<node>& who, Scratch& s) const {
    // A stable sort leaves authors with equally many papers in the order given, so ties always
    // fall the same way.
    std::stable_sort(who.begin(), who.end(), [&](node a, node b) {
      return (paperCount ? paperCount->getNodeValue(a) : 0) >
             (paperCount ? paperCount->getNodeValue(b) : 0);
    });
    std::string name;
    for (size_t k = 0; k < who.size() && k < 2; ++k)
      name += (k ? ", " : "") + (label ? label->getNodeValue(who[k]) : std::to_string(who[k].id));
    if (words == nullptr || papers.start.empty()) return name;
    // Words of the community's papers, each paper once.
    s.own.clear();
    for (node n : who)
      for (size_t j = papers.start[n.id]; j < papers.start[n.id + 1]; ++j)
        s.own.push_back(papers.papers[j]);
    // A paper shared by several members was collected once for each of them; without this, joint
    // papers would weigh more than others.
    std::sort(s.own.begin(), s.own.end());
    s.own.erase(std::unique(s.own.begin(), s.own.end()), s.own.end());
    if (s.tf.empty()) s.tf.assign(words->vocabulary.size(), 0);
    s.touched.clear();
    for (unsigned p : s.own)
      for (size_t k = words->start[p]; k < words->start[p + 1]; ++k)
        if (s.tf[words->ids[k]]++ == 0) s.touched.push_back(words->ids[k]);
    const unsigned own = static_cast<unsigned>(s.own.size());
    std::vector<std::pair<double, unsigned>> scored;
    for (unsigned w : s.touched) {
      // A word in a single paper says little about a community, so it counts only if the community
      // has just one paper. A word in 4 of 10 papers, and in 20 of 1000 overall, scores 0.4 *
      // ln(50), about 1.56; one in every title scores 0.
      if (own < 2 || s.tf[w] >= 2)
        scored.push_back({s.tf[w] / static_cast<double>(own) * std::log(total / words->df[w]), w});
      // Resetting only the touched entries spares clearing the whole vocabulary for each
      // community.
      s.tf[w] = 0;
    }
    const auto& vocabulary = words->vocabulary;
    const size_t shown = std::min<size_t>(3, scored.size());
    std::partial_sort(scored.begin(), scored.begin() + shown, scored.end(),
                      [&](const auto& a, const auto& b) {
                        // Equal scores are ordered by the word's text, since ids depend on hashes
                        // and would give an arbitrary order.
                        return a.first != b.first ? a.first > b.first
                                                  : vocabulary[a.second] < vocabulary[b.second];
                      });
    for (size_t k = 0; k < shown; ++k) name += (k ? ", " : ": ") + vocabulary[scored[k].second];
    return name;
  }
};

}  // namespace

struct TitleWordsAside::Job {
  std::unique_ptr<TitleWords> words;
  std::exception_ptr error;
  std::thread thread;

  // The words, once read; rethrows what reading them threw.
  std::unique_ptr<TitleWords> take() {
    // Joining comes first: only then are `error` and `words` finished and visible to this thread.
    if (thread.joinable()) thread.join();
    if (error) std::rethrow_exception(error);
    return std::move(words);
  }
};

TitleWordsAside::TitleWordsAside(const AuthorPapers& papers, unsigned threads,
                                 std::shared_future<void> after)
    : job_(std::make_unique<Job>()) {
  // Without titles no thread starts, and take() returns null.
  if (papers.titles.empty()) return;
  // The lambda holds plain references to the job and the papers; the destructor's join keeps the
  // job alive long enough.
  auto read = [job = job_.get(), &papers, threads, after] {
    if (after.valid()) after.wait();
    // An exception leaving a thread's function would end the program, so it is kept for take() to
    // rethrow.
    try {
      const fm3::Workers workers(threads != 0 ? threads : machine::usableCores(), true);
      job->words = std::make_unique<TitleWords>(papers.titles, workers);
    } catch (...) {
      job->error = std::current_exception();
    }
  };
  try {
    job_->thread = std::thread(read);
  } catch (const std::system_error&) {
    read();  // no thread to be had: here, then
  }
}

TitleWordsAside::~TitleWordsAside() {
  // Needed when nobody took the words: destroying a joinable std::thread terminates the program.
  if (job_->thread.joinable()) job_->thread.join();
}

void nameCommunities(Graph& network, const AuthorPapers& papers, unsigned threads,
                     TitleWordsAside* ahead) {
  // Taken before any early return, so a failure of the reading thread surfaces even when there is
  // nothing to name.
  std::unique_ptr<TitleWords> words = ahead != nullptr ? ahead->job_->take() : nullptr;
  const auto* community = findProperty<IntegerProperty>(network, analysis::kCommunityProperty);
  if (community == nullptr || community->numberOfNonDefaultValuatedNodes() == 0) return;
  const fm3::Workers workers(threads != 0 ? threads : machine::usableCores());
  if (words == nullptr && !papers.titles.empty())
    words = std::make_unique<TitleWords>(papers.titles, workers);

  // Ordered by community number, with members in network order, so the work list does not depend
  // on threads. Numbers of 0 or below mean no community.
  std::map<int, std::vector<node>> members;
  for (node n : network.nodes())
    if (community->getNodeValue(n) > 0) members[community->getNodeValue(n)].push_back(n);
  std::vector<std::vector<node>*> groups;
  // Pointers into the map stay valid because nothing is inserted after this.
  for (auto& [c, who] : members) groups.push_back(&who);
  const Namer namer{findProperty<IntegerProperty>(network, kPapers),
                    findProperty<StringProperty>(network, "viewLabel"), papers, words.get(),
                    static_cast<double>(std::max<size_t>(1, papers.publications.size()))};
  // Communities are named side by side, each thread with scratch of its own.
  std::vector<Namer::Scratch> scratch(workers.threads());
  std::vector<std::string> names(groups.size());
  workers.forEach(groups.size(), 16, [&](size_t k) {
    names[k] = namer.name(*groups[k], scratch[fm3::Workers::slot()]);
  });
  auto* out = network.getProperty<StringProperty>(kCommunityLabel);
  for (size_t k = 0; k < groups.size(); ++k)
    for (node n : *groups[k]) out->setNodeValue(n, names[k]);
}

}  // namespace bibnet
