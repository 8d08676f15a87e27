// The selection and the side panel: one node's facts and its lists of neighbours as the view
// names them, a link's joint documents, and the buttons that go from one to the next.
(function (map) {
  "use strict";
  const { $, element } = map;
  map.selected = null;

  map.select = function (i, centre) {
    map.selected = String(i);
    map.spotlight();
    showPanel(i);
    map.saveView();
    if (centre) map.centreOn(map.selected);
  };

  map.unselect = function () {
    map.selected = null;
    map.spotlight();
    $("panel").hidden = true;
    map.saveView();
  };

  const docs = () => map.data.documents;
  const documentsOf = (i) => {
    const d = docs();
    return d.start ? d.list.slice(d.start[i], d.start[i + 1]) : [];
  };
  const byYearDesc = (a, b) =>
    docs().year[b] - docs().year[a] || docs().title[a].localeCompare(docs().title[b]);
  const documentItem = (d) => [
    element("span", docs().title[d] || "(untitled)"),
    element("span", docs().year[d] ? " (" + docs().year[d] + ")" : "", "weight"),
  ];

  function showPanel(i) {
    const { data, nodes, neighbours, kindOf } = map;
    const body = $("panel-body");
    body.replaceChildren();
    body.append(element("h2", nodes.label[i]));
    const facts = element("dl");
    for (const f of data.facts) {
      const value = f.values[i];
      if (value !== undefined && value !== null && value !== "")
        facts.append(element("dt", f.name), element("dd", value));
    }
    body.append(facts);
    const around = element("div", null, "around");
    for (const [depth, text] of [
      [1, "Only these co-authors"],
      [2, "Two steps around"],
    ]) {
      const b = element("button", text);
      b.type = "button";
      b.addEventListener("click", () => map.showEgo(i, depth));
      around.append(b);
    }
    if (neighbours[i].size > 0) body.append(around);
    for (const spec of data.lists) {
      if (spec.for !== kindOf(i)) continue;
      list(body, spec.heading, gather(i, spec), (entry) =>
        spec.order === "weight"
          ? [link(entry.index), linkButton(i, entry.index, entry.weight)]
          : spec.order === "year"
            ? [link(entry.index), element("span", yearOf(entry.index), "weight")]
            : [link(entry.index)],
      );
    }
    const own = documentsOf(i).sort(byYearDesc);
    list(
      body,
      docs().heading,
      own.map((d) => ({ index: d })),
      (entry) => documentItem(entry.index),
    );
    $("panel").hidden = false;
    $("panel").scrollTop = 0;
  }

  // The weight of the link to a neighbour, which opens the link's panel.
  function linkButton(i, j, weight) {
    const e = map.neighbours[i].get(j);
    if (e === undefined) return element("span", " " + formatWeight(weight), "weight");
    const b = element("button", formatWeight(weight), "link weight");
    b.type = "button";
    b.title = docs().shared;
    b.addEventListener("click", () => map.showLink(e));
    const wrap = element("span", " ");
    wrap.append(b);
    return wrap;
  }

  // A link's panel: its two ends, its weight and years, and the documents they share.
  map.showLink = function (e) {
    const { nodes, edges } = map;
    const s = edges.source[e],
      t = edges.target[e];
    const body = $("panel-body");
    body.replaceChildren();
    body.append(element("h2", nodes.label[s] + " \u2013 " + nodes.label[t]));
    const facts = element("dl");
    facts.append(element("dt", "Weight"), element("dd", formatWeight(edges.weight[e]).slice(1)));
    if (edges.first && edges.first[e])
      facts.append(
        element("dt", "Years"),
        element(
          "dd",
          edges.first[e] === edges.last[e]
            ? String(edges.first[e])
            : edges.first[e] + "\u2013" + edges.last[e],
        ),
      );
    body.append(facts);
    const ends = element("p");
    ends.append(link(s), element("span", " and "), link(t));
    body.append(ends);
    const theirs = new Set(documentsOf(t));
    const shared = documentsOf(s)
      .filter((d) => theirs.has(d))
      .sort(byYearDesc);
    list(
      body,
      docs().shared,
      shared.map((d) => ({ index: d })),
      (entry) => documentItem(entry.index),
    );
    $("panel").hidden = false;
    $("panel").scrollTop = 0;
    window.norvaneMap.linkShown = { link: e, shared: shared.length };
  };

  function list(body, heading, entries, render) {
    const most = map.LIST_LENGTH;
    if (entries.length === 0) return;
    body.append(element("h3", heading + " (" + entries.length.toLocaleString("en") + ")"));
    const ol = element("ol");
    for (const entry of entries.slice(0, most)) {
      const li = element("li");
      li.append(...render(entry));
      ol.append(li);
    }
    body.append(ol);
    if (entries.length > most)
      body.append(
        element("p", "and " + (entries.length - most).toLocaleString("en") + " more", "more"),
      );
  }

  function link(j) {
    const b = element("button", map.nodes.label[j], "link");
    b.type = "button";
    b.addEventListener("click", () => map.select(j, true));
    return b;
  }

  const yearOf = (j) =>
    map.nodes.first && map.nodes.first[j] ? " (" + map.nodes.first[j] + ")" : "";

  // The neighbours of one kind: directly linked ones weigh their link, those reached through a
  // neighbour of the `through` kind weigh 1 each.
  function gather(i, spec) {
    const { nodes, edges, neighbours, kindOf } = map;
    const weights = new Map();
    const add = (j, w) => weights.set(j, (weights.get(j) || 0) + w);
    for (const [j, e] of neighbours[i]) {
      if (j === i) continue;
      if (kindOf(j) === spec.kind) add(j, edges.weight[e]);
      else if (kindOf(j) === spec.through)
        for (const k of neighbours[j].keys()) if (k !== i && kindOf(k) === spec.kind) add(k, 1);
    }
    const byLabel = (a, b) => nodes.label[a.index].localeCompare(nodes.label[b.index]);
    const out = Array.from(weights, ([j, w]) => ({ index: j, weight: w }));
    if (spec.order === "weight") out.sort((a, b) => b.weight - a.weight || byLabel(a, b));
    else if (spec.order === "year" && nodes.first)
      out.sort((a, b) => nodes.first[b.index] - nodes.first[a.index]);
    else out.sort(byLabel);
    return out;
  }

  function formatWeight(w) {
    return Number.isInteger(w) ? "\u00d7" + w : "\u00d7" + w.toFixed(2);
  }

  map.startPanel = function () {
    $("panel-close").addEventListener("click", map.unselect);
    document.addEventListener("keydown", (event) => {
      if (event.key === "Escape" && map.selected !== null && event.target !== $("search-input"))
        map.unselect();
    });
  };
})(window.mapPage);
