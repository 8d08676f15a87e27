#!/usr/bin/env python3
"""Reads a GEXF file with networkx as it is, with no help, and prints what it holds."""
import sys

import networkx as nx

g = nx.read_gexf(sys.argv[1])
print("directed" if g.is_directed() else "undirected", g.number_of_nodes(), g.number_of_edges())
for n, d in sorted(g.nodes(data=True)):
    print(n, repr(d.get("label")), d.get("year"), d.get("key"))
for u, v, d in sorted(g.edges(data=True), key=lambda e: (e[0], e[1], e[2].get("id"))):
    print(u, v, d.get("weight"), d.get("year"))
