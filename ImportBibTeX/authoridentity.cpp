// Display names and identity keys of authors, built from the readable words of their first and
// last names.
#include "authoridentity.h"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdint>

#include "bibnet/namematch.h"
#include "bytetext/utf8.h"
#include "forceutf8.h"
#include "zelbibtex/readabletext.h"

namespace importbibtex {

namespace {

std::string join(const std::vector<std::string>& words, const char* sep) {
  std::string out;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k > 0) out += sep;
    out += words[k];
  }
  return out;
}

}  // namespace

std::string readableWord(const std::string& raw) {
  std::string word = zelbib::readableText(raw);
  forceUtf8String(word);
  return word;
}

void ReadableWords::read(const std::vector<std::string>& raw, std::vector<std::string>& out) {
  out.resize(raw.size());
  for (std::size_t k = 0; k < raw.size(); ++k) {
    const std::string& word = raw[k];
    if (word.find_first_of("\\{}") == std::string::npos) {
      // Nothing to read: only the repair can change it.
      out[k] = word;
      forceUtf8String(out[k]);
      continue;
    }
    auto [it, isNew] = markup_.try_emplace(word);
    if (isNew) it->second = readableWord(word);
    out[k] = it->second;
  }
}

std::string displayName(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& vonNames,
                        const std::vector<std::string>& lastNames,
                        const std::vector<std::string>& jrNames) {
  // Words that read as nothing (a lone command) leave no double space.
  std::string name;
  for (const auto* part : {&firstNames, &vonNames, &lastNames})
    for (const std::string& w : *part) {
      if (w.empty()) continue;
      if (!name.empty()) name += ' ';
      name += w;
    }
  std::string jr;
  for (const std::string& w : jrNames) {
    if (w.empty()) continue;
    if (!jr.empty()) jr += ' ';
    jr += w;
  }
  if (!jr.empty()) name += ", " + jr;
  return name;
}

std::string initial(const std::string& name) {
  if (name.empty()) return ".";
  // A lead byte without its continuation bytes is kept alone.
  return name.substr(0, std::max<std::size_t>(1, bytetext::laxSequenceLength(name, 0))) + ".";
}

std::string identityKey(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& familyNames, bool laboratoryMember) {
  std::string key;
  for (std::size_t k = 0; k < firstNames.size(); ++k) {
    if (laboratoryMember) {
      if (k == 0) key += initial(firstNames[k]);
      continue;
    }
    if (k > 0) key += ' ';
    key += initial(firstNames[k]);
  }
  key += ' ';
  key += join(familyNames, " ");
  foldAccentedVowels(key);
  return key;
}

void foldAccentedVowels(std::string& key) { bibnet::foldAccentedVowels(key); }

namespace {

std::size_t lettersOf(const std::vector<std::string>& names) {
  std::size_t n = 0;
  for (const std::string& name : names) n += bibnet::letterCount(name);
  return n;
}

}  // namespace

std::string fullNameKey(const std::vector<std::string>& firstNames,
                        const std::vector<std::string>& familyNames) {
  std::string key;
  const bool writtenOut = !firstNames.empty() && bibnet::isWrittenOut(firstNames.front());
  for (std::size_t k = 0; k < firstNames.size(); ++k) {
    if (k > 0) key += ' ';
    key += writtenOut ? firstNames[k] : initial(firstNames[k]);
  }
  key += ' ';
  key += join(familyNames, " ");
  foldAccentedVowels(key);
  return key;
}

FullNameIdentity::Names FullNameIdentity::prepare(const std::vector<std::string>& firstNames,
                                                  const std::vector<std::string>& familyNames) {
  Names n;
  prepare(firstNames, familyNames, n);
  return n;
}

void FullNameIdentity::prepare(const std::vector<std::string>& firstNames,
                               const std::vector<std::string>& familyNames, Names& n) {
  n.given = firstNames;
  for (std::string& g : n.given) foldAccentedVowels(g);
  n.family = join(familyNames, " ");
  foldAccentedVowels(n.family);
  // A byte no name holds separates the parts of the lookup text.
  n.lookup = n.family;
  for (const std::string& g : n.given) {
    n.lookup += '\x1F';
    n.lookup += g;
  }
  n.hash = nrv::textHash(n.lookup);
}

std::size_t FullNameIdentity::add(const std::vector<std::string>& firstNames,
                                  const std::vector<std::string>& familyNames) {
  return add(prepare(firstNames, familyNames));
}

std::size_t FullNameIdentity::add(Names&& names) {
  auto [number, isNew] =
      index_.findOrAdd(names.hash, [&](std::uint32_t s) { return lookup_[s] == names.lookup; });
  if (isNew) {
    given_.push_back(std::move(names.given));
    family_.push_back(std::move(names.family));
    lookup_.push_back(std::move(names.lookup));
  }
  return number;
}

void FullNameIdentity::match(unsigned threads) {
  // No spelling comes after.
  std::vector<std::string>().swap(lookup_);
  index_ = nrv::FlatIndex();
  const std::size_t n = given_.size();
  key_.assign(n, std::string());
  // The spellings of each family, ascending; families are matched apart, so side by side.
  std::vector<std::uint64_t> hashes(n);
  tbb::task_arena arena(static_cast<int>(std::max(1u, threads)));
  arena.execute([&] {
    tbb::parallel_for(std::size_t(0), n,
                      [&](std::size_t s) { hashes[s] = nrv::textHash(family_[s]); });
  });
  nrv::FlatIndex families;
  std::vector<std::uint32_t> familyOf(n);
  std::vector<std::size_t> start;
  for (std::size_t s = 0; s < n; ++s) {
    const auto [f, isNew] = families.findOrAdd(
        hashes[s], [&](std::uint32_t k) { return family_[start[k]] == family_[s]; });
    // Until the counting below, start[f] is the first spelling of family f.
    if (isNew) start.push_back(s);
    familyOf[s] = f;
  }
  std::vector<std::uint64_t>().swap(hashes);
  const std::size_t groups = start.size();
  std::vector<std::size_t> sizes(groups + 1, 0);
  for (std::size_t s = 0; s < n; ++s) ++sizes[familyOf[s] + 1];
  for (std::size_t f = 0; f < groups; ++f) sizes[f + 1] += sizes[f];
  std::vector<std::size_t> spellings(n), next(sizes.begin(), sizes.end() - 1);
  for (std::size_t s = 0; s < n; ++s) spellings[next[familyOf[s]]++] = s;
  arena.execute([&] {
    tbb::parallel_for(std::size_t(0), groups, [&](std::size_t f) {
      const std::vector<std::size_t> members(spellings.begin() + sizes[f],
                                             spellings.begin() + sizes[f + 1]);
      matchFamily(members);
    });
  });
}

void FullNameIdentity::matchFamily(const std::vector<std::size_t>& members) {
  const std::string& family = family_[members.front()];
  std::vector<std::vector<std::string>> people;
  std::vector<std::size_t> owner(members.size(), SIZE_MAX);
  std::vector<std::size_t> order;
  for (std::size_t m = 0; m < members.size(); ++m)
    if (!given_[members[m]].empty() && bibnet::isWrittenOut(given_[members[m]].front()))
      order.push_back(m);
  // The spellings that say most come first, so that a shorter one sees every person it fits.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto &ga = given_[members[a]], &gb = given_[members[b]];
    if (ga.size() != gb.size()) return ga.size() > gb.size();
    const std::size_t la = lettersOf(ga), lb = lettersOf(gb);
    if (la != lb) return la > lb;
    return a < b;
  });
  // A person's first given name is written out and never changes, so only people of the
  // same one (step 1), or of its first letter (an initial), can fit; two fits are enough.
  std::unordered_map<std::string, std::vector<std::size_t>> byName, byLetter;
  auto fitting = [&](const std::vector<std::string>& given,
                     const std::vector<std::size_t>& candidates, std::size_t& fit) {
    std::size_t fits = 0;
    for (std::size_t p : candidates)
      if (bibnet::givenNamesFit(given, people[p])) {
        fit = p;
        if (++fits == 2) break;
      }
    return fits;
  };
  std::vector<char> ambiguous(members.size(), 0);
  for (std::size_t m : order) {
    const auto& given = given_[members[m]];
    std::size_t fit = SIZE_MAX;
    auto& sameName = byName[given.front()];
    const std::size_t fits = fitting(given, sameName, fit);
    if (fits == 0) {
      owner[m] = people.size();
      sameName.push_back(people.size());
      byLetter[bibnet::firstCharacter(given.front())].push_back(people.size());
      people.push_back(given);
    } else if (fits == 1) {
      owner[m] = fit;
      auto& names = people[fit];
      for (std::size_t k = 0; k < given.size(); ++k) {
        if (k >= names.size())
          names.push_back(given[k]);
        else if (!bibnet::isWrittenOut(names[k]) && bibnet::isWrittenOut(given[k]))
          names[k] = given[k];
      }
    } else {
      ambiguous[m] = 1;
    }
  }
  // Initials and names without a first name join the one person they fit; the people are
  // not widened here, so the order of these spellings does not matter.
  for (std::size_t m = 0; m < members.size(); ++m) {
    if (owner[m] != SIZE_MAX || ambiguous[m]) continue;
    const auto& given = given_[members[m]];
    if (given.empty()) {
      // No first name fits everyone of the family.
      if (people.size() == 1) owner[m] = 0;
      continue;
    }
    auto letter = byLetter.find(bibnet::firstCharacter(given.front()));
    std::size_t fit = SIZE_MAX;
    if (letter != byLetter.end() && fitting(given, letter->second, fit) == 1) owner[m] = fit;
  }
  for (std::size_t m = 0; m < members.size(); ++m) {
    const std::size_t s = members[m];
    // Names and family are folded already.
    key_[s] = fullNameKey(owner[m] != SIZE_MAX ? people[owner[m]] : given_[s], {family});
  }
}

}  // namespace importbibtex
