#!/usr/bin/python3
"""What a Python user would run instead of `norvane import ... --coauthors --communities`.

    /usr/bin/python3 bench/scale/python_pipeline.py FILE.bib OUT.graphml

A pure-Python .bib reader (entries, braced and quoted values, @string macros and # joins,
% comments between entries), the co-author network projected with networkx (papers of more
than 25 authors make no links, as in norvane), Leiden on it with python-igraph (modularity,
weights, until stable), and the network written as GraphML by igraph. Authors are their names
as written, "Last, First" read as "First Last". Prints each step's seconds on standard error. Needs Debian python3-networkx and
python3-igraph.
"""

import itertools
import re
import sys
import time

import igraph
import networkx

MAX_AUTHORS = 25
NAME = re.compile(r"\s*([^\s=,{}()\"#%]+)\s*")
AND = re.compile(r"\s+and\s+", re.IGNORECASE)


def value(text, i, macros):
    """Reads one field value starting at text[i]; returns (value, index after it)."""
    parts = []
    n = len(text)
    while True:
        while text[i].isspace():
            i += 1
        c = text[i]
        if c == "{":
            depth, j = 1, i + 1
            while depth:
                k = min(x for x in (text.find("{", j), text.find("}", j), n) if x >= 0)
                if k == n:
                    raise ValueError("unbalanced braces at %d" % i)
                depth += 1 if text[k] == "{" else -1
                j = k + 1
            parts.append(text[i + 1:j - 1])
            i = j
        elif c == '"':
            j, depth = i + 1, 0
            while text[j] != '"' or depth:
                depth += {"{": 1, "}": -1}.get(text[j], 0)
                j += 1
            parts.append(text[i + 1:j])
            i = j + 1
        else:
            m = NAME.match(text, i)
            word = m.group(1)
            parts.append(word if word.isdigit() else macros.get(word.lower(), ""))
            i = m.end()
        while text[i].isspace():
            i += 1
        if text[i] != "#":
            return "".join(parts), i
        i += 1


def read_bib(path):
    """Yields (author list, year) per entry."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    macros = {}
    i = 0
    while True:
        at = text.find("@", i)
        if at < 0:
            return
        line = text.rfind("\n", 0, at) + 1
        if text.find("%", line, at) >= 0:  # a commented-out line
            i = text.find("\n", at) + 1 or len(text)
            continue
        m = re.compile(r"@\s*(\w+)\s*[{(]\s*").match(text, at)
        if not m:
            i = at + 1
            continue
        kind = m.group(1).lower()
        i = m.end()
        if kind in ("comment", "preamble"):
            _, i = value(text, i - 1, macros)
            continue
        if kind == "string":
            name = NAME.match(text, i)
            j = text.index("=", name.end())
            macros[name.group(1).lower()], i = value(text, j + 1, macros)
            i += 1
            continue
        comma = text.index(",", i)
        i = comma + 1
        fields = {}
        while True:
            while text[i].isspace() or text[i] == ",":
                i += 1
            if text[i] in "})":
                i += 1
                break
            name = NAME.match(text, i)
            j = text.index("=", name.end())
            fields[name.group(1).lower()], i = value(text, j + 1, macros)
        authors = [a.strip() for a in AND.split(" ".join(fields.get("author", "").split()))]
        # "Last, First" is "First Last".
        authors = [" ".join(reversed(a.split(",", 1))).strip() if "," in a else a
                   for a in authors if a]
        year = fields.get("year", "")
        yield authors, int(year) if year.isdigit() else 0


def main():
    bib, out = sys.argv[1], sys.argv[2]
    times = {}
    start = time.perf_counter()
    papers = list(read_bib(bib))
    times["read"] = time.perf_counter() - start

    start = time.perf_counter()
    network = networkx.Graph()
    for authors, _ in papers:
        authors = list(dict.fromkeys(authors))
        for a in authors:
            if a in network:
                network.nodes[a]["papers"] += 1
            else:
                network.add_node(a, papers=1)
        if len(authors) > MAX_AUTHORS:
            continue
        for a, b in itertools.combinations(authors, 2):
            edge = network.get_edge_data(a, b)
            if edge is None:
                network.add_edge(a, b, weight=1.0)
            else:
                edge["weight"] += 1.0
    times["network"] = time.perf_counter() - start

    start = time.perf_counter()
    graph = igraph.Graph.from_networkx(network)
    partition = graph.community_leiden(objective_function="modularity", weights="weight",
                                       n_iterations=-1)
    graph.vs["community"] = partition.membership
    times["leiden"] = time.perf_counter() - start

    start = time.perf_counter()
    graph.write_graphml(out)
    times["write"] = time.perf_counter() - start
    print(" ".join("%s %.2f" % kv for kv in times.items()),
          "authors %d links %d communities %d" % (graph.vcount(), graph.ecount(), len(partition)),
          file=sys.stderr)


if __name__ == "__main__":
    main()
