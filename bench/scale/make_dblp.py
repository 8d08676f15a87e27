#!/usr/bin/env python3
"""A bibliography of the shape of DBLP, written as BibTeX.

    python3 bench/scale/make_dblp.py --scale S [--seed N] -o FILE

At scale 1.0 it has DBLP's published counts: 1,953,085 authors, 5,624,219 publications and
12,282,059 authorships (exactly, at any scale: the counts times S, rounded), 1,314,050 authors
with a co-author, a largest paper of 287 authors; the distinct co-author pairs (10.7 million in
DBLP) and the largest degree (5,260) come out near DBLP's. About 2.5 GB at 1.0.

Authors belong to research groups (so communities exist) and have a heavy-tailed productivity;
most authors of a paper come from one group, a few from anywhere, and the most productive
authors gather thousands of co-authors. Years run from 1950 to 2026, more of them recent.
Keys are DBLP's (DBLP:conf/venue/Name01x), venues are @string macros, and a few entries repeat
a field; % comments stand between parts. The same scale and seed give the same bytes.

Each author's name is unique by initials and last name, which is how the import tells authors
apart, so the import finds exactly the authors written.
"""

import argparse
import bisect
import itertools
import random
import sys

DBLP = dict(authors=1_953_085, publications=5_624_219, authorships=12_282_059,
            collaborating=1_314_050, largest_paper=287)

SYLLABLES = ("ba be bi bo bu da de di do du fa fe fi ga ge go ka ke ki ko ku la le li lo lu ma me "
             "mi mo mu na ne ni no nu pa pe pi ra re ri ro ru sa se si so ta te ti to va ve vi "
             "wa za zo").split()
FIRST = ("Ada Alan Ana Anja Arno Bao Boris Carla Chen Dana Dmitri Elif Emma Eva Farid Fatima "
         "Grace Hana Hugo Ines Ivan Jan Jia Jonas Julia Kai Karin Kenji Lars Lea Lin Luca "
         "Maria Mei Mehmet Nadia Nils Noor Olga Omar Paula Pedro Priya Quentin Rosa Ravi Sara "
         "Sofia Tariq Tomas Ulla Vera Wei Yara Yusuf Zoe").split()
# TeX spellings that the import reads as the same letters however they are written.
ACCENTED = ("J{\\\"o}rg", "Fran{\\c{c}}ois", "Ren{\\'e}e", "{\\O}ystein", "Ji{\\v{r}}{\\'\\i}",
            "Jos{\\'e}", "Bj{\\\"o}rn", "Ay{\\c{s}}e", "{\\L}ukasz", "Ma{\\\"e}l")
WORDS = ("adaptive algorithm analysis approach approximate architecture automata bounded cache "
         "clustering compiler complexity concurrent constraint data database decision "
         "distributed dynamic efficient embedded energy estimation evaluation fast formal "
         "framework fuzzy graph hybrid incremental inference language large learning linear "
         "logic memory mobile model modular network neural online optimal parallel "
         "probabilistic program query random real-time reasoning robust scalable scheduling "
         "search secure semantic sensor sparse static stochastic streaming structure synthesis "
         "system temporal theory towards verification wireless").split()
VENUES = ("icse sigmod vldb stoc focs soda icml nips cvpr iccv acl emnlp chi uist kdd www sigir "
          "popl pldi cav lics icalp esa podc disc infocom sigcomm mobicom sosp osdi eurosys "
          "isca micro dac date iccad aaai ijcai kr ecai icde edbt cikm wsdm recsys").split()
JOURNALS = ("tcs jacm siamcomp tods tkde tpami jmlr ai ipl dam tcad tc tpds toplas tse cacm "
            "ijcv pr ml tit").split()


def last_name(author):
    """A made-up last name of its own for each author number."""
    parts = []
    n = author
    while True:
        n, r = divmod(n, len(SYLLABLES))
        parts.append(SYLLABLES[r])
        if n == 0:
            break
        n -= 1
    return "".join(parts).capitalize()


def counts(scale):
    c = {k: max(1, round(v * scale)) for k, v in DBLP.items()}
    c["collaborating"] = max(2, min(c["collaborating"], c["authors"]))
    c["largest_paper"] = max(2, min(DBLP["largest_paper"], c["collaborating"]))
    # Every solo author needs a single-author paper of their own.
    solo_authors = c["authors"] - c["collaborating"]
    c["solo_papers"] = max(solo_authors, round(0.2 * c["publications"]))
    c["solo_papers"] = min(c["solo_papers"], c["publications"] - 1)
    multi = c["publications"] - c["solo_papers"]
    need = c["authorships"] - c["solo_papers"]
    if need < 2 * multi:
        sys.exit("scale too small for DBLP's proportions")
    return c


def paper_sizes(rng, papers, total, largest):
    """Author counts of the joint papers: 2 or more, a geometric body and a heavy tail, the
    largest exactly `largest`, adding up to `total`. The body starts wider than the mean asks
    and is then taken down paper by paper at random, which leaves many pairs and a long tail,
    as DBLP has."""
    p = 0.5
    sizes = []
    for _ in range(papers):
        if rng.random() < 6e-4:
            k = min(largest, int(10 * (1 - rng.random()) ** -0.7))
        else:
            k = 2
            while rng.random() > p and k < 40:
                k += 1
        sizes.append(k)
    sizes[rng.randrange(papers)] = largest
    top = sizes.index(largest)
    diff = total - sum(sizes)
    while diff != 0:
        i = rng.randrange(papers)
        if i == top:
            continue
        if diff > 0 and sizes[i] < 40:
            sizes[i] += 1
            diff -= 1
        elif diff < 0 and sizes[i] > 2:
            sizes[i] -= 1
            diff += 1
    return sizes


def make(scale, seed):
    rng = random.Random(seed)
    c = counts(scale)
    n_collab = c["collaborating"]
    # Heavy-tailed productivity: a Pareto weight per author.
    weight = [(1 - rng.random()) ** -0.7 for _ in range(n_collab)]
    # Research groups of consecutive authors.
    groups = []
    start = 0
    while start < n_collab:
        size = min(n_collab - start, max(2, int(rng.lognormvariate(2.3, 0.8))))
        groups.append((start, start + size))
        start += size
    cum = list(itertools.accumulate(weight))
    group_cum = list(itertools.accumulate(cum[b - 1] - (cum[a - 1] if a else 0) for a, b in groups))
    group_year = [min(2026, max(1950, int(2026 - rng.expovariate(1 / 14)))) for _ in groups]

    def draw_global():
        return bisect.bisect_left(cum, rng.random() * cum[-1])

    def draw_in(g):
        a, b = groups[g]
        low = cum[a - 1] if a else 0
        return min(b - 1, bisect.bisect_left(cum, low + rng.random() * (cum[b - 1] - low), a, b))

    multi = c["publications"] - c["solo_papers"]
    sizes = paper_sizes(rng, multi, c["authorships"] - c["solo_papers"], c["largest_paper"])
    papers = []  # (author numbers, year)
    used = bytearray(n_collab)
    for k in sizes:
        g = bisect.bisect_left(group_cum, rng.random() * group_cum[-1])
        members = set()
        tries = 0
        while len(members) < k:
            tries += 1
            a = draw_global() if (tries > 3 * k or rng.random() < 0.08) else draw_in(g)
            members.add(a)
        authors = list(members)
        rng.shuffle(authors)
        for a in authors:
            used[a] = 1
        year = min(2026, max(1950, group_year[g] + int(rng.gauss(0, 4))))
        papers.append((authors, year, g))

    # Authors the draws missed take the place of an author who is on other papers too, in a
    # paper of their own group where one has such a place.
    count = [0] * n_collab
    for authors, _, _ in papers:
        for a in authors:
            count[a] += 1
    by_group = [[] for _ in groups]
    for i, (_, _, g) in enumerate(papers):
        by_group[g].append(i)
    group_of = [0] * n_collab
    for g, (a, b) in enumerate(groups):
        for x in range(a, b):
            group_of[x] = g
    for x in range(n_collab):
        if used[x]:
            continue
        candidates = by_group[group_of[x]]
        # Past 50 tries in its group (rare, at the largest scales) any paper will do.
        for t in range(100_000):
            near = candidates and t < 50 and rng.random() < 0.9
            i = rng.choice(candidates) if near else rng.randrange(multi)
            authors = papers[i][0]
            j = rng.randrange(len(authors))
            if count[authors[j]] > 1:
                count[authors[j]] -= 1
                authors[j] = x
                count[x] = 1
                used[x] = 1
                break
        else:
            sys.exit("could not place every author")

    # Single-author papers: every solo author once, the rest by productivity among all.
    solo = []
    n_solo_authors = c["authors"] - n_collab
    for s in range(n_solo_authors):
        solo.append(([n_collab + s], min(2026, max(1950, int(2026 - rng.expovariate(1 / 14))))))
    while len(solo) < c["solo_papers"]:
        a = draw_global()
        solo.append(([a], min(2026, max(1950, group_year[group_of[a]] + int(rng.gauss(0, 4))))))
    everything = [(a, y) for a, y, _ in papers] + solo
    rng.shuffle(everything)
    return c, everything


def author_text(rng, author):
    first_index = (author * 2654435761) % 1000
    if first_index < 12:
        first = ACCENTED[first_index % len(ACCENTED)]
    else:
        first = FIRST[first_index % len(FIRST)]
    last = last_name(author)
    # The same person written "First Last" and "Last, First": one author for the import.
    return f"{last}, {first}" if rng.random() < 0.3 else f"{first} {last}"


def write(out, c, papers, seed):
    rng = random.Random(seed + 1)
    w = out.write
    w("% A generated bibliography of the shape of DBLP (bench/scale/make_dblp.py)\n")
    w(f"% {c['authors']} authors, {c['publications']} publications, "
      f"{c['authorships']} authorships\n\n")
    for v in VENUES:
        w(f'@string{{{v} = "Proceedings of {v.upper()}"}}\n')
    for j in JOURNALS:
        w(f'@string{{{j} = "{j.upper()} Journal"}}\n')
    w("\n")
    chunk = []
    for i, (authors, year) in enumerate(papers):
        if i % 100_000 == 0 and i:
            chunk.append(f"% ---- part {i // 100_000}\n\n")
        journal = rng.random() < 0.4
        venue = rng.choice(JOURNALS if journal else VENUES)
        first = last_name(authors[0])
        key = f"DBLP:{'journals' if journal else 'conf'}/{venue}/{first}{year % 100:02d}"
        key += _suffix(i)
        title = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 11))).capitalize()
        names = " and\n                  ".join(author_text(rng, a) for a in authors)
        pages = rng.randint(1, 900)
        kind = "article" if journal else "inproceedings"
        where = f"journal      = {venue}" if journal else f"booktitle    = {venue}"
        extra = ""
        if rng.random() < 2e-4:
            extra = f"  year         = {{{year}}},\n"  # DBLP's dumps carry a few repeats too
        chunk.append(
            f"@{kind}{{{key},\n"
            f"  author       = {{{names}}},\n"
            f"  title        = {{{title}}},\n"
            f"  {where},\n"
            f"  pages        = {{{pages}--{pages + rng.randint(1, 30)}}},\n"
            f"  year         = {{{year}}},\n{extra}"
            f"  doi          = {{10.{1000 + i % 9000}/{venue}.{year}.{i}}},\n"
            f"  timestamp    = {{Mon, 0{1 + i % 9} Jan {year} 10:00:00 +0100}},\n"
            f"  biburl       = {{https://dblp.example/rec/{key[5:]}.bib}},\n"
            f"  bibsource    = {{dblp computer science bibliography, https://dblp.example}}\n"
            f"}}\n\n")
        if len(chunk) >= 4096:
            w("".join(chunk))
            chunk.clear()
    w("".join(chunk))


def _suffix(i):
    """A letter code from the entry's number, which keeps keys unique as DBLP's letters do."""
    s = ""
    while True:
        i, r = divmod(i, 26)
        s += chr(97 + r)
        if i == 0:
            return s
        i -= 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--scale", type=float, required=True, help="1.0 = DBLP's size")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("-o", "--output", required=True)
    args = ap.parse_args()
    if not 0 < args.scale <= 4:
        ap.error("--scale must be above 0 and at most 4")
    c, papers = make(args.scale, args.seed)
    with open(args.output, "w", encoding="utf-8", newline="\n") as out:
        write(out, c, papers, args.seed)
    print(f"{args.output}: {c['authors']} authors, {c['publications']} publications, "
          f"{c['authorships']} authorships", file=sys.stderr)


if __name__ == "__main__":
    main()
