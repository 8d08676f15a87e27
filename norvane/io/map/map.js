// The interactive map: reads the graph written into the page, draws it with sigma and wires the
// search box, the side panel, the legend and the buttons. Every text from the graph reaches the
// page through textContent or the canvas, never as markup.
(function () {
  "use strict";

  const AUTHOR = 0;
  const PUBLICATION = 1;
  const LABEL_FONT = '"DejaVu Sans", Verdana, sans-serif';
  const LABEL_LENGTH = 48;
  const LIST_LENGTH = 60;
  // A qualitative palette for laboratory teams, which carry no colour of their own.
  const PALETTE = [
    "#4e79a7",
    "#f28e2b",
    "#e15759",
    "#76b7b2",
    "#59a14f",
    "#edc948",
    "#b07aa1",
    "#ff9da7",
    "#9c755f",
    "#17becf",
    "#bcbd22",
    "#8c564b",
  ];
  const OTHER = "#b4b4b4";

  const data = JSON.parse(document.getElementById("graph-data").textContent);
  const nodes = data.nodes;
  const count = nodes.label.length;
  const kind = nodes.kind || null;
  const hasPublications = kind !== null && kind.indexOf(PUBLICATION) >= 0;
  const timings = { start: performance.now() };
  // For the tests and the benchmark: when the first frame was drawn, and the renderer.
  window.norvaneMap = { ready: false, timings: timings };

  const $ = (id) => document.getElementById(id);
  const element = (tag, text, className) => {
    const e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = String(text);
    if (className) e.className = className;
    return e;
  };
  const isAuthor = (i) => kind === null || kind[i] === AUTHOR;
  const hex = (rgb) => "#" + (rgb >>> 0).toString(16).padStart(6, "0");
  const shortLabel = (text) =>
    text.length > LABEL_LENGTH ? text.slice(0, LABEL_LENGTH - 1) + "\u2026" : text;

  // Neighbours with the summed weight of the edges to them, in index order.
  const neighbours = Array.from({ length: count }, () => new Map());
  const edges = data.edges;
  for (let e = 0; e < edges.source.length; ++e) {
    const s = edges.source[e],
      t = edges.target[e];
    const w = edges.weight ? edges.weight[e] : 1;
    neighbours[s].set(t, (neighbours[s].get(t) || 0) + w);
    if (s !== t) neighbours[t].set(s, (neighbours[t].get(s) || 0) + w);
  }

  // How big a node is drawn: papers when the graph has them, else its number of neighbours.
  const sizeValue = new Float64Array(count);
  for (let i = 0; i < count; ++i)
    sizeValue[i] = nodes.papers ? nodes.papers[i] : neighbours[i].size;
  let largest = 1;
  for (let i = 0; i < count; ++i) largest = Math.max(largest, sizeValue[i]);
  const maxSize = count > 20000 ? 9 : count > 2000 ? 12 : 16;
  const minSize = count > 20000 ? 1.2 : 2;
  const nodeSize = (i) => minSize + (maxSize - minSize) * Math.sqrt(sizeValue[i] / largest);

  $("title").textContent = title();
  document.title = $("title").textContent;

  function title() {
    let authors = 0;
    for (let i = 0; i < count; ++i) if (isAuthor(i)) ++authors;
    const parts = [authors.toLocaleString("en") + (authors === 1 ? " author" : " authors")];
    if (hasPublications) parts.push((count - authors).toLocaleString("en") + " publications");
    return (
      (hasPublications ? "Authors and publications: " : "Co-author network: ") + parts.join(", ")
    );
  }

  // Colour schemes the graph supports, each giving every node a colour and the legend its rows.
  const schemes = [];
  if (nodes.community) schemes.push({ name: "community", build: byCommunity });
  if (hasPublications) schemes.push({ name: "kind", build: byKind });
  if (nodes.team) schemes.push({ name: "team", build: byTeam });
  if (schemes.length === 0) schemes.push({ name: "colour", build: asGiven });

  function byCommunity() {
    const colours = new Array(count),
      groups = new Map();
    for (let i = 0; i < count; ++i) {
      const c = nodes.community[i];
      colours[i] = hex(nodes.color[i]);
      if (!groups.has(c)) groups.set(c, { colour: colours[i], count: 0 });
      groups.get(c).count++;
    }
    const rows = Array.from(groups, ([c, g]) => ({
      label: c > 0 ? "Community " + c : "No community",
      colour: g.colour,
      count: g.count,
      order: c > 0 ? c : Infinity,
    })).sort((a, b) => a.order - b.order);
    return { colours: colours, rows: rows };
  }

  function byTeam() {
    const colours = new Array(count),
      counts = new Map();
    for (let i = 0; i < count; ++i) {
      const t = nodes.team[i];
      // Publications keep their own colour and are no team's.
      if (!isAuthor(i)) {
        colours[i] = hex(nodes.color[i]);
        continue;
      }
      colours[i] = t < 0 ? OTHER : PALETTE[t % PALETTE.length];
      counts.set(t, (counts.get(t) || 0) + 1);
    }
    const rows = Array.from(counts, ([t, n]) => ({
      label: t < 0 ? "No team" : data.teams[t],
      colour: t < 0 ? OTHER : PALETTE[t % PALETTE.length],
      count: n,
      order: t < 0 ? Infinity : -n,
    })).sort((a, b) => a.order - b.order);
    return { colours: colours, rows: rows };
  }

  function byKind() {
    const colours = new Array(count),
      rows = [{ count: 0 }, { count: 0 }];
    for (let i = 0; i < count; ++i) {
      colours[i] = hex(nodes.color[i]);
      const row = rows[kind[i]];
      if (row.count++ === 0) row.colour = colours[i];
    }
    rows[0].label = "Authors";
    rows[1].label = "Publications";
    return { colours: colours, rows: rows.filter((r) => r.count > 0) };
  }

  function asGiven() {
    const colours = new Array(count);
    for (let i = 0; i < count; ++i) colours[i] = hex(nodes.color[i]);
    return { colours: colours, rows: [] };
  }

  if (count === 0) {
    notice("This graph has no nodes.");
    $("search-input").disabled = true;
    window.norvaneMap.ready = true;
    return;
  }

  timings.parsed = performance.now();
  const graph = new graphology.Graph({ type: "undirected", multi: false, allowSelfLoops: true });
  let heaviest = 0;
  for (let i = 0; i < count; ++i)
    for (const w of neighbours[i].values()) heaviest = Math.max(heaviest, w);
  const scheme = schemes[0].build();
  for (let i = 0; i < count; ++i) {
    graph.addNode(String(i), {
      x: nodes.x[i],
      y: nodes.y[i],
      size: nodeSize(i),
      color: scheme.colours[i],
      label: shortLabel(nodes.label[i]),
    });
  }
  for (let i = 0; i < count; ++i) {
    for (const [j, w] of neighbours[i]) {
      if (j < i) continue;
      graph.addEdge(String(i), String(j), {
        size: heaviest > 1 ? 0.5 + (2.5 * Math.log1p(w)) / Math.log1p(heaviest) : 0.6,
        color: "#c8c8c8",
      });
    }
  }

  timings.built = performance.now();

  // What the pointer or the selection points at: that node and its neighbours stand out. They
  // are drawn on a canvas of their own over a veil, so that hovering never redraws the graph.
  let hovered = null,
    selected = null,
    focus = null;

  let renderer;
  try {
    renderer = new Sigma(graph, $("map"), {
      labelFont: LABEL_FONT,
      labelSize: 12,
      labelDensity: 0.8,
      labelGridCellSize: 120,
      labelRenderedSizeThreshold: count > 20000 ? 7 : 5,
      minCameraRatio: 0.02,
      maxCameraRatio: 4,
    });
  } catch (error) {
    notice("This map needs WebGL, which this browser does not offer (" + error.message + ").");
    return;
  }
  // The renderer draws its first frame inside its constructor; it is on screen once the
  // browser has had the next animation frame and is free again.
  timings.drawn = performance.now();
  requestAnimationFrame(() =>
    setTimeout(() => {
      timings.firstRender = performance.now();
      window.norvaneMap.ready = true;
    }, 0),
  );
  window.norvaneMap.renderer = renderer;

  const overlay = element("canvas", null, "highlight");
  $("map").append(overlay);

  function spotlight() {
    const next = hovered !== null ? hovered : selected;
    if (next === focus) return;
    focus = next;
    drawSpotlight();
  }

  function drawSpotlight() {
    const { width, height } = renderer.getDimensions();
    const ratio = window.devicePixelRatio || 1;
    if (
      overlay.width !== Math.round(width * ratio) ||
      overlay.height !== Math.round(height * ratio)
    ) {
      overlay.width = Math.round(width * ratio);
      overlay.height = Math.round(height * ratio);
      overlay.style.width = width + "px";
      overlay.style.height = height + "px";
    }
    const ctx = overlay.getContext("2d");
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, width, height);
    if (focus === null) return;
    ctx.fillStyle = "rgba(255, 255, 255, 0.7)";
    ctx.fillRect(0, 0, width, height);
    const cameraRatio = renderer.getCamera().ratio;
    const place = (key) => {
      const d = renderer.getNodeDisplayData(key);
      const p = renderer.framedGraphToViewport(d);
      return { x: p.x, y: p.y, r: renderer.scaleSize(d.size, cameraRatio), color: d.color };
    };
    const centre = place(focus),
      i = Number(focus);
    const around = Array.from(neighbours[i].keys(), (j) => ({ index: j, at: place(String(j)) }));
    ctx.strokeStyle = "rgba(60, 60, 60, 0.7)";
    for (const n of around) {
      const w = neighbours[i].get(n.index);
      ctx.lineWidth = heaviest > 1 ? 0.8 + (2.5 * Math.log1p(w)) / Math.log1p(heaviest) : 1;
      ctx.beginPath();
      ctx.moveTo(centre.x, centre.y);
      ctx.lineTo(n.at.x, n.at.y);
      ctx.stroke();
    }
    const disc = (at, outline) => {
      ctx.beginPath();
      ctx.arc(at.x, at.y, Math.max(at.r, 2), 0, 2 * Math.PI);
      ctx.fillStyle = at.color;
      ctx.fill();
      ctx.lineWidth = outline;
      ctx.strokeStyle = "#fff";
      ctx.stroke();
    };
    for (const n of around) disc(n.at, 1);
    disc(centre, 2);
    // Labels of the largest neighbours, then the focus itself on a white box.
    ctx.font = "12px " + LABEL_FONT;
    ctx.textBaseline = "middle";
    ctx.fillStyle = "#222";
    around.sort((a, b) => sizeValue[b.index] - sizeValue[a.index]);
    for (const n of around.slice(0, 30))
      ctx.fillText(shortLabel(nodes.label[n.index]), n.at.x + Math.max(n.at.r, 2) + 3, n.at.y);
    ctx.font = "bold 13px " + LABEL_FONT;
    const text = shortLabel(nodes.label[i]);
    const x = centre.x + Math.max(centre.r, 2) + 4;
    ctx.fillStyle = "rgba(255, 255, 255, 0.95)";
    ctx.fillRect(x - 2, centre.y - 9, ctx.measureText(text).width + 4, 18);
    ctx.fillStyle = "#000";
    ctx.fillText(text, x, centre.y);
  }
  // The spotlight follows the camera and the window.
  renderer.on("afterRender", () => {
    if (focus !== null) drawSpotlight();
  });

  renderer.on("enterNode", ({ node }) => {
    hovered = node;
    spotlight();
  });
  renderer.on("leaveNode", () => {
    hovered = null;
    spotlight();
  });
  renderer.on("clickNode", ({ node }) => select(Number(node), false));
  renderer.on("clickStage", () => unselect());

  function select(i, centre) {
    selected = String(i);
    spotlight();
    showPanel(i);
    if (centre) {
      // Into the middle of what the panel leaves visible, zoomed in on large graphs.
      const at = renderer.getNodeDisplayData(selected);
      const camera = renderer.getCamera();
      const ratio = Math.min(camera.ratio, count > 2000 ? 0.15 : count > 200 ? 0.5 : 1);
      const { width, height } = renderer.getDimensions();
      const shift = Math.min($("panel").offsetWidth, width / 2) / 2;
      const a = renderer.viewportToFramedGraph({ x: width / 2, y: height / 2 });
      const b = renderer.viewportToFramedGraph({ x: width / 2 + shift, y: height / 2 });
      const dx = ((b.x - a.x) * ratio) / camera.ratio,
        dy = ((b.y - a.y) * ratio) / camera.ratio;
      camera.animate({ x: at.x + dx, y: at.y + dy, ratio: ratio }, { duration: 400 });
    }
  }

  function unselect() {
    selected = null;
    spotlight();
    $("panel").hidden = true;
  }

  $("panel-close").addEventListener("click", unselect);
  $("fit").addEventListener("click", () => renderer.getCamera().animatedReset({ duration: 300 }));

  // The side panel: one node's facts and its lists of co-authors and publications.
  function showPanel(i) {
    const body = $("panel-body");
    body.replaceChildren();
    body.append(element("h2", nodes.label[i]));
    const facts = element("dl");
    const fact = (name, value) => {
      if (value === undefined || value === null || value === "") return;
      facts.append(element("dt", name), element("dd", value));
    };
    if (nodes.name && nodes.name[i] && nodes.name[i] !== nodes.label[i])
      fact("Name", nodes.name[i]);
    const pubs = isAuthor(i) ? linked(i, PUBLICATION) : [];
    if (isAuthor(i)) {
      fact("Papers", nodes.papers ? nodes.papers[i] : hasPublications ? pubs.length : undefined);
      fact("Years", years(i, pubs));
      if (nodes.community && nodes.community[i] > 0) fact("Community", nodes.community[i]);
      if (nodes.team && nodes.team[i] >= 0) fact("Team", data.teams[nodes.team[i]]);
    } else {
      fact("Year", nodes.first && nodes.first[i] ? nodes.first[i] : undefined);
      if (nodes.key) fact("Key", nodes.key[i]);
    }
    body.append(facts);
    if (isAuthor(i)) {
      const coauthors = coAuthors(i);
      list(body, "Co-authors", coauthors, (entry) => [
        link(entry.index),
        element("span", " " + formatWeight(entry.weight), "weight"),
      ]);
      if (hasPublications)
        list(body, "Publications", pubs, (entry) => publicationItem(entry.index));
    } else {
      list(body, "Authors", linked(i, AUTHOR), (entry) => [link(entry.index)]);
    }
    $("panel").hidden = false;
    $("panel").scrollTop = 0;
  }

  function list(body, heading, entries, render) {
    if (entries.length === 0) return;
    body.append(element("h3", heading + " (" + entries.length.toLocaleString("en") + ")"));
    const ol = element("ol");
    for (const entry of entries.slice(0, LIST_LENGTH)) {
      const li = element("li");
      li.append(...render(entry));
      ol.append(li);
    }
    body.append(ol);
    if (entries.length > LIST_LENGTH)
      body.append(
        element(
          "p",
          "and " + (entries.length - LIST_LENGTH).toLocaleString("en") + " more",
          "more",
        ),
      );
  }

  function link(j) {
    const b = element("button", nodes.label[j], "link");
    b.type = "button";
    b.addEventListener("click", () => select(j, true));
    return b;
  }

  function publicationItem(j) {
    const year = nodes.first && nodes.first[j] ? " (" + nodes.first[j] + ")" : "";
    return [link(j), element("span", year, "weight")];
  }

  // Neighbours of one kind; publications newest first, authors by name.
  function linked(i, which) {
    const out = [];
    for (const j of neighbours[i].keys())
      if (kind !== null && kind[j] === which) out.push({ index: j });
    if (which === PUBLICATION && nodes.first)
      out.sort((a, b) => nodes.first[b.index] - nodes.first[a.index]);
    else out.sort((a, b) => nodes.label[a.index].localeCompare(nodes.label[b.index]));
    return out;
  }

  // Co-authors by weight: the edges' weights in a co-author network, shared publications in a
  // graph of authors and publications.
  function coAuthors(i) {
    const weights = new Map();
    for (const [j, w] of neighbours[i]) {
      if (j === i) continue;
      if (isAuthor(j)) {
        weights.set(j, (weights.get(j) || 0) + w);
      } else {
        for (const k of neighbours[j].keys())
          if (k !== i && isAuthor(k)) weights.set(k, (weights.get(k) || 0) + 1);
      }
    }
    return Array.from(weights, ([j, w]) => ({ index: j, weight: w })).sort(
      (a, b) => b.weight - a.weight || nodes.label[a.index].localeCompare(nodes.label[b.index]),
    );
  }

  function years(i, pubs) {
    let first = nodes.first ? nodes.first[i] : 0,
      last = nodes.last ? nodes.last[i] : 0;
    if (!first && !last && nodes.first) {
      for (const p of pubs) {
        const y = nodes.first[p.index];
        if (!y) continue;
        first = first ? Math.min(first, y) : y;
        last = Math.max(last, y);
      }
    }
    if (!first && !last) return undefined;
    return first === last || !last ? String(first || last) : first + "\u2013" + last;
  }

  function formatWeight(w) {
    return Number.isInteger(w) ? "\u00d7" + w : "\u00d7" + w.toFixed(2);
  }

  // Search: authors whose name holds the typed text, ignoring case and accents; names that
  // start with it first, then the larger nodes.
  const input = $("search-input"),
    results = $("search-results");
  let folded = null,
    matches = [],
    active = -1;
  const fold = (s) =>
    s
      .normalize("NFD")
      .replace(/[\u0300-\u036f]/g, "")
      .toLowerCase();

  function find(text) {
    if (folded === null) folded = nodes.label.map(fold);
    const q = fold(text.trim());
    const found = [];
    if (q === "") return found;
    for (let i = 0; i < count; ++i) {
      if (!isAuthor(i)) continue;
      const at = folded[i].indexOf(q);
      if (at < 0) continue;
      const word = at === 0 || /[\s,.\-]/.test(folded[i][at - 1]);
      found.push({ index: i, rank: at === 0 ? 0 : word ? 1 : 2 });
    }
    found.sort(
      (a, b) => a.rank - b.rank || sizeValue[b.index] - sizeValue[a.index] || a.index - b.index,
    );
    return found.slice(0, 12);
  }

  function showResults() {
    results.replaceChildren();
    matches.forEach((m, k) => {
      const li = element("li", nodes.label[m.index]);
      li.setAttribute("role", "option");
      li.setAttribute("aria-selected", k === active ? "true" : "false");
      li.append(element("span", formatCount(m.index), "count"));
      li.addEventListener("mousedown", (event) => {
        event.preventDefault();
        choose(k);
      });
      results.append(li);
    });
    results.hidden = matches.length === 0;
  }

  function formatCount(i) {
    const n = sizeValue[i];
    return nodes.papers ? n + (n === 1 ? " paper" : " papers") : n + (n === 1 ? " link" : " links");
  }

  function choose(k) {
    if (k < 0 || k >= matches.length) return;
    const i = matches[k].index;
    input.value = nodes.label[i];
    matches = [];
    showResults();
    select(i, true);
  }

  input.addEventListener("input", () => {
    matches = find(input.value);
    active = matches.length > 0 ? 0 : -1;
    showResults();
  });
  input.addEventListener("keydown", (event) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      if (matches.length === 0) return;
      event.preventDefault();
      active = (active + (event.key === "ArrowDown" ? 1 : matches.length - 1)) % matches.length;
      showResults();
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (matches.length === 0) matches = find(input.value);
      choose(Math.max(active, 0));
    } else if (event.key === "Escape") {
      matches = [];
      showResults();
    }
  });
  input.addEventListener("blur", () => {
    matches = [];
    showResults();
  });

  // The legend: what the colours mean (with a choice when there is more than one scheme) and
  // what the sizes show.
  function showLegend(current, built) {
    const legend = $("legend");
    legend.replaceChildren();
    if (schemes.length > 1) {
      const label = element("label", "Colour by ");
      const chooser = element("select");
      for (const s of schemes) {
        const option = element("option", s.name);
        option.value = s.name;
        option.selected = s.name === current;
        chooser.append(option);
      }
      chooser.addEventListener("change", () => recolour(chooser.value));
      label.append(chooser);
      legend.append(label);
    } else if (built.rows.length > 0) {
      legend.append(element("strong", "Colour: " + current));
    }
    const shown = 12;
    const ul = element("ul");
    for (const row of built.rows.slice(0, shown)) {
      const li = element("li");
      const swatch = element("span", null, "swatch");
      swatch.style.background = row.colour;
      li.append(
        swatch,
        element("span", row.label, "name"),
        element("span", "(" + row.count.toLocaleString("en") + ")", "more"),
      );
      ul.append(li);
    }
    legend.append(ul);
    if (built.rows.length > shown)
      legend.append(element("div", "and " + (built.rows.length - shown) + " more", "note"));
    legend.append(element("div", "Size: " + (nodes.papers ? "papers" : "number of links"), "note"));
  }

  function recolour(name) {
    const built = schemes.find((s) => s.name === name).build();
    graph.updateEachNodeAttributes(
      (key, attrs) => {
        attrs.color = built.colours[Number(key)];
        return attrs;
      },
      { attributes: ["color"] },
    );
    showLegend(name, built);
  }

  showLegend(schemes[0].name, scheme);

  function notice(text) {
    $("notice").textContent = text;
    $("notice").hidden = false;
  }

  window.norvaneMap.graph = graph;
  window.norvaneMap.focus = () => focus;
  window.norvaneMap.find = find;
})();
