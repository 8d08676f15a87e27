// Names for the communities of a co-author network that say who and what they are.
#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "bibnet/coauthorship.h"

namespace nrv {
class Graph;
}

namespace bibnet {

/// The words of a title as compared between communities: TeX read as text, case folded, words of
/// three letters or more that are no English, German or French stop word.
std::vector<std::string> titleWords(const std::string& title);

/// The words of the papers' titles, numbered, read on a thread of its own so that other work (the
/// communities) goes on beside it; its threads take only the cores that other work leaves. What
/// nameCommunities() reads of the titles, which it does not depend on. `papers` must outlive it.
/// With `after`, it begins once that is ready (memory being freed that it would add to).
class TitleWordsAside {
 public:
  TitleWordsAside(const AuthorPapers& papers, unsigned threads,
                  std::shared_future<void> after = {});
  ~TitleWordsAside();  // waits for the thread
  TitleWordsAside(const TitleWordsAside&) = delete;
  TitleWordsAside& operator=(const TitleWordsAside&) = delete;

 private:
  struct Job;
  friend void nameCommunities(nrv::Graph&, const AuthorPapers&, unsigned, TitleWordsAside*);
  std::unique_ptr<Job> job_;
};

/// Sets string "community label" on every author of `network` whose "community" is above 0: its
/// two authors with most papers, then the three words of its papers' titles that are most its
/// own (a word's share of the community's papers, weighed by how rare it is in the whole
/// bibliography: tf-idf), as "Ann Lee, Bob Cy: graphs, drawing, layout". `papers` says which
/// publications each author has, and their titles; without them the label names the authors
/// only. `words`, when given, are those of these papers, read ahead.
void nameCommunities(nrv::Graph& network, const AuthorPapers& papers, unsigned threads = 0,
                     TitleWordsAside* words = nullptr);

}  // namespace bibnet
