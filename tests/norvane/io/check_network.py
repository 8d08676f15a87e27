#!/usr/bin/env python3
"""Reads one undirected weighted network as GraphML and GEXF (networkx) and DOT (Graphviz's
gvpr) and checks each against the edge list given as "source target weight" lines; prints "ok"
or the differences."""
import subprocess
import sys

import networkx as nx


def expected(path):
    edges = {}
    for line in open(path):
        s, t, w = line.split()
        edges[frozenset((int(s), int(t)))] = float(w)
    return edges


def compare(name, got, want, problems):
    if got != want:
        problems.append(f"{name}: {sorted(got.items())[:5]} != {sorted(want.items())[:5]}")


def main(edges_path, graphml, gexf, dot):
    want = expected(edges_path)
    problems = []

    g = nx.read_graphml(graphml)
    if g.is_directed():
        problems.append("GraphML is directed")
    compare("GraphML", {frozenset((int(u[1:]), int(v[1:]))): d["weight"]
                        for u, v, d in g.edges(data=True)}, want, problems)
    if any(type(d["weight"]) is not float for _, _, d in g.edges(data=True)):
        problems.append("GraphML weight is not a number")

    g = nx.read_gexf(gexf)
    if g.is_directed():
        problems.append("GEXF is directed")
    compare("GEXF", {frozenset((int(u), int(v))): d["weight"] for u, v, d in g.edges(data=True)},
            want, problems)
    sizes = {n: d.get("viz", {}).get("size") for n, d in g.nodes(data=True)}
    papers = {n: d.get("papers") for n, d in g.nodes(data=True)}
    if sizes != {n: float(p) for n, p in papers.items()}:
        problems.append(f"GEXF sizes {sizes} are not the papers {papers}")

    program = ('BEG_G { printf("directed %d\\n", isDirect($G)); } '
               'E { printf("%s %s %s\\n", $.tail.name, $.head.name, $.weight); }')
    out = subprocess.run(["gvpr", program, dot], check=True, capture_output=True, text=True).stdout
    lines = out.splitlines()
    if lines[0] != "directed 0":
        problems.append("DOT is directed")
    compare("DOT", {frozenset((int(s), int(t))): float(w)
                    for s, t, w in (l.split() for l in lines[1:])}, want, problems)

    print("ok" if not problems else "\n".join(problems))


if __name__ == "__main__":
    main(*sys.argv[1:])
