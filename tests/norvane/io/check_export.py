#!/usr/bin/env python3
"""Reads one graph as JSON, GraphML and GEXF (the last two with networkx) and checks that they
hold the same nodes, edges and attribute values; prints "ok" or the differences."""
import json
import sys

import networkx as nx
from networkx.readwrite import gexf as nxgexf


def xml_text(b):
    # What the XML writers make of a byte string: U+FFFD for bad bytes and forbidden controls.
    s = b.decode("utf-8", "replace")
    return "".join(c if c >= " " and c != "\x7f" or c in "\t\n\r" else "\ufffd" for c in s)


# Each type's own default, which a side without a key holds.
ZERO = {"int": 0, "double": 0.0, "bool": False, "string": "", "int vector": [],
        "string vector": [], "color": [0, 0, 0, 255], "layout": [0.0, 0.0, 0.0]}


def restore(s):
    return s.encode("utf-8", "surrogateescape")


def expected_values(prop, side):
    """Value of every element of one side, defaults included, as the XML formats show them."""
    kind = prop["type"]
    default = prop[side[:-1] + "Default"]
    values = prop[side]

    def convert(v):
        if kind == "string":
            return xml_text(restore(v))
        if kind == "string vector":
            return v  # JSON text inside the XML, so nothing is lost
        if kind in ("color", "layout"):
            return v
        return v

    return convert(default), {int(k): convert(v) for k, v in values.items()}


def main(json_path, graphml_path, gexf_path, hostile_path):
    problems = []
    with open(json_path, encoding="utf-8", errors="surrogateescape") as f:
        doc = json.load(f)
    hostile = open(hostile_path, "rb").read()
    labels = next(p for p in doc["properties"] if p["name"] == "viewLabel")
    if restore(labels["nodes"]["0"]) != hostile:
        problems.append("JSON does not restore the hostile bytes")

    nodes = sorted(doc["nodes"])
    edges = sorted((e["id"], e["source"], e["target"]) for e in doc["edges"])
    props = {p["name"]: p for p in doc["properties"]}

    # GraphML: nodes n<id>, edges e<id>; vectors and other compound values as JSON text.
    g = nx.read_graphml(graphml_path)
    if sorted(int(n[1:]) for n in g.nodes) != nodes:
        problems.append("GraphML nodes differ")
    # networkx keeps edge ids as keys of a multigraph (parallel edges), else as "id" data.
    if g.is_multigraph():
        graphml_edges = {int(k[1:]): d for u, v, k, d in g.edges(keys=True, data=True)}
        got = sorted((int(k[1:]), int(u[1:]), int(v[1:])) for u, v, k in g.edges(keys=True))
    else:
        graphml_edges = {int(d["id"][1:]): d for u, v, d in g.edges(data=True)}
        got = sorted((int(d["id"][1:]), int(u[1:]), int(v[1:])) for u, v, d in g.edges(data=True))
    if got != edges:
        problems.append("GraphML edges differ: %r" % got)
    for name, p in props.items():
        for side in ("nodes", "edges"):
            default, values = expected_values(p, side)
            for ident in (nodes if side == "nodes" else [e[0] for e in edges]):
                want = values.get(ident, default)
                if side == "nodes":
                    data = g.nodes["n%d" % ident]
                    fallback = g.graph.get("node_default", {})
                else:
                    data = graphml_edges[ident]
                    fallback = g.graph.get("edge_default", {})
                if name == "viewColor":
                    have = [data.get(c, fallback.get(c)) for c in "rgb"]
                    want = want[:3]
                elif name == "viewLayout":
                    if side == "edges":
                        continue
                    have = [data.get(c, fallback.get(c)) for c in "xyz"]
                else:
                    have = data.get(name, fallback.get(name))
                    if have is None:
                        # No key on this side: the property holds the type's own default there.
                        have = ZERO[p["type"]]
                    elif p["type"] == "string" and have == "None" and name not in data:
                        have = ""  # networkx reads an empty <default> as the text "None"
                    elif p["type"] in ("int vector", "string vector", "color", "layout"):
                        have = json.loads(have)
                if have != want:
                    problems.append("GraphML %s %s of %d: %r, expected %r" % (side, name, ident, have, want))

    # GEXF 1.3 (the sample has integer lists): networkx knows only the draft namespaces and
    # list types by name, so they are registered here; the parsing is networkx's own.
    nxgexf.GEXF.versions["1.3"] = {
        "NS_GEXF": "http://gexf.net/1.3",
        "NS_VIZ": "http://gexf.net/1.3/viz",
        "NS_XSI": "http://www.w3.org/2001/XMLSchema-instance",
        "SCHEMALOCATION": "http://gexf.net/1.3 http://gexf.net/1.3/gexf.xsd",
        "VERSION": "1.3",
    }
    version = "1.3" if b'version="1.3"' in open(gexf_path, "rb").read(600) else "1.2draft"
    reader = nxgexf.GEXFReader(node_type=int, version=version)
    reader.python_type["listinteger"] = json.loads
    reader.python_type["liststring"] = json.loads
    with open(gexf_path, "rb") as f:
        h = reader(f)
    if sorted(h.nodes) != nodes:
        problems.append("GEXF nodes differ")
    got = sorted((int(k), u, v) for u, v, k in h.edges(keys=True))
    if got != edges:
        problems.append("GEXF edges differ: %r" % got)
    node_defaults = h.graph.get("node_default", {})
    edge_defaults = h.graph.get("edge_default", {})
    for name, p in props.items():
        for side in ("nodes", "edges"):
            default, values = expected_values(p, side)
            for ident in (nodes if side == "nodes" else [e[0] for e in edges]):
                want = values.get(ident, default)
                if side == "nodes":
                    data = h.nodes[ident]
                    fallback = node_defaults
                else:
                    data = next(d for u, v, k, d in h.edges(keys=True, data=True) if int(k) == ident)
                    fallback = edge_defaults
                if name in ("viewColor", "viewLayout") and side == "edges":
                    continue  # networkx reads viz elements of nodes only
                if name == "viewColor":
                    c = data["viz"]["color"]
                    have = [c["r"], c["g"], c["b"], round(c["a"] * 255)]
                elif name == "viewLayout":
                    pos = data["viz"]["position"]
                    have = [pos["x"], pos["y"], pos["z"]]
                else:
                    # networkx takes an edge attribute "key" for its own edge key.
                    title = "key_" if name == "key" and side == "edges" else name
                    have = data.get(title, fallback.get(title, "" if p["type"] == "string" else None))
                    if p["type"] in ("color", "layout"):
                        have = json.loads(have)
                if have != want:
                    problems.append("GEXF %s %s of %d: %r, expected %r" % (side, name, ident, have, want))
    if h.nodes[0].get("label") != xml_text(hostile):
        problems.append("GEXF label differs: %r" % h.nodes[0].get("label"))

    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
