// The graph the writer put into the page: its nodes and links as arrays, each node's
// neighbours, and the graphology graph the renderer draws.
(function (map) {
  "use strict";

  map.readData = function () {
    const data = JSON.parse(map.$("graph-data").textContent);
    const nodes = data.nodes,
      edges = data.edges,
      count = nodes.label.length,
      kind = nodes.kind || null;
    map.data = data;
    map.nodes = nodes;
    map.edges = edges;
    map.count = count;
    map.sizeValue = nodes.value;
    map.kindOf = (i) => (kind === null ? 0 : kind[i]);
    // Each node's neighbours, with the link to them; the writer has merged parallel edges.
    const neighbours = Array.from({ length: count }, () => new Map());
    for (let e = 0; e < edges.source.length; ++e) {
      const s = edges.source[e],
        t = edges.target[e];
      neighbours[s].set(t, e);
      neighbours[t].set(s, e);
    }
    map.neighbours = neighbours;
    // Which nodes the filters leave (see applyFilters).
    map.shownNode = new Uint8Array(count).fill(1);
    map.isShown = (i) => map.shownNode[i] === 1;
  };

  // Node i is keyed String(i), link e String(e); `colours` gives each node its colour.
  map.buildGraph = function (colours) {
    const { nodes, edges, count } = map;
    const graph = new graphology.Graph({ type: "undirected", multi: false, allowSelfLoops: true });
    for (let i = 0; i < count; ++i) {
      graph.addNode(String(i), {
        x: nodes.x[i],
        y: nodes.y[i],
        size: nodes.size[i],
        color: colours[i],
        label: map.shortLabel(nodes.label[i]),
      });
    }
    for (let e = 0; e < edges.source.length; ++e)
      graph.addEdgeWithKey(String(e), String(edges.source[e]), String(edges.target[e]), {
        size: edges.width[e],
        color: "#c8c8c8",
      });
    return graph;
  };
})(window.mapPage);
