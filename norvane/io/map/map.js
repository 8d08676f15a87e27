// The interactive map: reads the graph written into the page, draws it with sigma and wires the
// search box, the side panel, the legend and the buttons. Every text from the graph reaches the
// page through textContent or the canvas, never as markup.
(function () {
  "use strict";

  const LABEL_FONT = '"DejaVu Sans", Verdana, sans-serif';
  const LABEL_LENGTH = 48;
  const LIST_LENGTH = 60;
  // A qualitative palette for groupings whose nodes carry no colour of their own.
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
  const kindOf = (i) => (kind === null ? 0 : kind[i]);
  const hex = (rgb) => "#" + (rgb >>> 0).toString(16).padStart(6, "0");
  const shortLabel = (text) =>
    text.length > LABEL_LENGTH ? text.slice(0, LABEL_LENGTH - 1) + "\u2026" : text;

  // Each node's neighbours, with the link to them; the writer has merged parallel edges.
  const neighbours = Array.from({ length: count }, () => new Map());
  const edges = data.edges;
  for (let e = 0; e < edges.source.length; ++e) {
    const s = edges.source[e],
      t = edges.target[e];
    neighbours[s].set(t, e);
    neighbours[t].set(s, e);
  }
  const sizeValue = nodes.value;
  // Which nodes the filters leave (see applyFilters).
  const shownNode = new Uint8Array(count).fill(1);
  const isShown = (i) => shownNode[i] === 1;

  $("title").textContent =
    data.title || count.toLocaleString("en") + (count === 1 ? " node" : " nodes");
  document.title = $("title").textContent;

  // Colour schemes, each giving every node a colour and the legend its rows. A node outside a
  // grouping (-2) keeps its own colour and has no row.
  const schemes = data.groupings.map((g) => ({ name: g.name, build: () => byGroup(g) }));
  if (nodes.mean) schemes.push({ name: "average year", build: byYear });
  if (schemes.length === 0) schemes.push({ name: "colour", build: asGiven });

  // A sequential scale from early (dark blue) to late (yellow), readable with a colour-vision
  // deficiency.
  const YEAR_SCALE = [
    [68, 1, 84],
    [59, 82, 139],
    [33, 145, 140],
    [94, 201, 98],
    [253, 231, 37],
  ];
  function yearColour(t) {
    const x = Math.min(Math.max(t, 0), 1) * (YEAR_SCALE.length - 1),
      k = Math.min(Math.floor(x), YEAR_SCALE.length - 2);
    const a = YEAR_SCALE[k],
      b = YEAR_SCALE[k + 1],
      f = x - k;
    return (
      "#" +
      a
        .map((v, c) =>
          Math.round(v + (b[c] - v) * f)
            .toString(16)
            .padStart(2, "0"),
        )
        .join("")
    );
  }
  let earliest = Infinity,
    latest = -Infinity;
  if (nodes.mean)
    for (const y of nodes.mean)
      if (y > 0) {
        earliest = Math.min(earliest, y);
        latest = Math.max(latest, y);
      }

  function byYear() {
    const span = latest > earliest ? latest - earliest : 1;
    const colours = new Array(count);
    for (let i = 0; i < count; ++i)
      colours[i] = nodes.mean[i] > 0 ? yearColour((nodes.mean[i] - earliest) / span) : OTHER;
    const rows = [];
    if (latest >= earliest)
      for (let k = 0; k <= 4; ++k) {
        const y = earliest + (span * k) / 4;
        rows.push({ label: String(Math.round(y)), colour: yearColour(k / 4), count: null });
      }
    return { colours: colours, rows: rows };
  }

  function byGroup(g) {
    const colours = new Array(count),
      groups = new Map();
    const colourOf = (i, c) =>
      !g.palette || c === -2 ? hex(nodes.color[i]) : c < 0 ? OTHER : PALETTE[c % PALETTE.length];
    for (let i = 0; i < count; ++i) {
      const c = g.groups[i];
      colours[i] = colourOf(i, c);
      if (c === -2) continue;
      if (!groups.has(c)) groups.set(c, { colour: colours[i], count: 0 });
      groups.get(c).count++;
    }
    const rows = Array.from(groups, ([c, row]) => ({
      label: c < 0 ? g.none : g.names[c],
      colour: row.colour,
      count: row.count,
      order: c < 0 ? Infinity : g.byCount ? -row.count : c,
    })).sort((a, b) => a.order - b.order);
    return { colours: colours, rows: rows };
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
  const scheme = schemes[0].build();
  for (let i = 0; i < count; ++i) {
    graph.addNode(String(i), {
      x: nodes.x[i],
      y: nodes.y[i],
      size: nodes.size[i],
      color: scheme.colours[i],
      label: shortLabel(nodes.label[i]),
    });
  }
  for (let e = 0; e < edges.source.length; ++e)
    graph.addEdgeWithKey(String(e), String(edges.source[e]), String(edges.target[e]), {
      size: edges.width[e],
      color: "#c8c8c8",
    });

  timings.built = performance.now();

  // What the pointer or the selection points at: that node and its neighbours stand out. They
  // are drawn on a canvas of their own over a veil, so that hovering never redraws the graph.
  let hovered = null,
    selected = null,
    focus = null;

  let renderer;
  try {
    // Labels are placed by the page itself (see placeLabels), so that none overlaps another.
    renderer = new Sigma(graph, $("map"), {
      renderLabels: false,
      // A click on a link lists its papers; hit-testing links costs too much on the largest maps.
      enableEdgeEvents: edges.source.length <= 100000,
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

  const labelLayer = element("canvas", null, "labels");
  const overlay = element("canvas", null, "highlight");
  $("map").append(labelLayer, overlay);

  // A canvas over the map at the renderer's size, cleared, in CSS pixels.
  function canvasContext(canvas) {
    const { width, height } = renderer.getDimensions();
    const ratio = window.devicePixelRatio || 1;
    if (
      canvas.width !== Math.round(width * ratio) ||
      canvas.height !== Math.round(height * ratio)
    ) {
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
      canvas.style.width = width + "px";
      canvas.style.height = height + "px";
    }
    const ctx = canvas.getContext("2d");
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, width, height);
    return { ctx: ctx, width: width, height: height };
  }

  // Where node i is drawn now, in viewport pixels.
  function placeOf(i) {
    const d = renderer.getNodeDisplayData(String(i));
    const p = renderer.framedGraphToViewport(d);
    return {
      x: p.x,
      y: p.y,
      r: Math.max(renderer.scaleSize(d.size, renderer.getCamera().ratio), 2),
      color: d.color,
    };
  }

  // Label boxes on a grid of cells, so that a new box is checked against its neighbours only.
  function LabelGrid() {
    const cell = 64,
      cells = new Map(),
      boxes = [];
    const keys = (b, f) => {
      for (let cx = Math.floor(b.x / cell); cx <= Math.floor((b.x + b.w) / cell); ++cx)
        for (let cy = Math.floor(b.y / cell); cy <= Math.floor((b.y + b.h) / cell); ++cy)
          f(cx + "," + cy);
    };
    const overlaps = (a, b) =>
      a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    this.boxes = boxes;
    this.fits = (b) => {
      let free = true;
      keys(b, (k) => {
        if (free && cells.has(k)) free = !cells.get(k).some((o) => overlaps(o, b));
      });
      return free;
    };
    this.add = (b) => {
      boxes.push(b);
      keys(b, (k) => (cells.has(k) ? cells.get(k).push(b) : cells.set(k, [b])));
    };
  }

  // Puts the label of a node at `at` right of, left of, above or below its disc, at the first
  // place free in `grid`; returns the box, or null where there is none.
  function placeLabel(ctx, grid, text, at, size, width, height) {
    const w = ctx.measureText(text).width + 4,
      h = size + 4,
      gap = at.r + 3;
    const tries = [
      { x: at.x + gap, y: at.y - h / 2 },
      { x: at.x - gap - w, y: at.y - h / 2 },
      { x: at.x - w / 2, y: at.y - gap - h },
      { x: at.x - w / 2, y: at.y + gap },
    ];
    for (const t of tries) {
      const box = { x: t.x, y: t.y, w: w, h: h, text: text };
      if (box.x < 0 || box.y < 0 || box.x + w > width || box.y + h > height) continue;
      if (!grid.fits(box)) continue;
      grid.add(box);
      return box;
    }
    return null;
  }

  // Nodes from the largest down, the order in which they are labelled.
  const bySize = Array.from({ length: count }, (_, i) => i).sort(
    (a, b) => sizeValue[b] - sizeValue[a] || a - b,
  );
  const MAX_LABELS = 400;
  let placedLabels = [];

  // The centres of the largest groups of the colour scheme shown, named there when zoomed out.
  const groupCentres = new Map();
  function centresOf(name) {
    if (groupCentres.has(name)) return groupCentres.get(name);
    const g = data.groupings.find((x) => x.name === name);
    let centres = [];
    if (g && g.name !== "kind") {
      const sum = new Map();
      for (let i = 0; i < count; ++i) {
        const c = g.groups[i];
        if (c < 0) continue;
        const d = renderer.getNodeDisplayData(String(i));
        const s = sum.get(c) || { x: 0, y: 0, n: 0 };
        s.x += d.x;
        s.y += d.y;
        s.n += 1;
        sum.set(c, s);
      }
      centres = Array.from(sum, ([c, s]) => ({
        group: c,
        x: s.x / s.n,
        y: s.y / s.n,
        n: s.n,
        name: g.names[c],
      }))
        .filter((c) => c.n >= 3)
        .sort((a, b) => b.n - a.n)
        .slice(0, 12);
    }
    groupCentres.set(name, centres);
    return centres;
  }

  // The labels of the visible nodes, largest first, each where it overlaps no label before it;
  // zoomed out, the names of the largest groups come first.
  function placeLabels() {
    const { ctx, width, height } = canvasContext(labelLayer);
    const grid = new LabelGrid();
    ctx.textBaseline = "middle";
    if (renderer.getCamera().ratio >= 0.6 && view.group === "" && view.ego === null) {
      ctx.font = "bold 13px " + LABEL_FONT;
      for (const c of centresOf(currentScheme)) {
        const p = renderer.framedGraphToViewport(c);
        const text = shortLabel(c.name);
        const w = ctx.measureText(text).width + 8,
          h = 19;
        const box = { x: p.x - w / 2, y: p.y - h / 2, w: w, h: h, text: text, group: c.group };
        if (box.x < 0 || box.y < 0 || box.x + w > width || box.y + h > height || !grid.fits(box))
          continue;
        grid.add(box);
        ctx.fillStyle = "rgba(255, 255, 255, 0.85)";
        ctx.fillRect(box.x, box.y, box.w, box.h);
        ctx.strokeStyle = "#888";
        ctx.strokeRect(box.x, box.y, box.w, box.h);
        ctx.fillStyle = "#000";
        ctx.fillText(text, box.x + 4, box.y + h / 2);
      }
    }
    ctx.textBaseline = "middle";
    let tried = 0;
    for (const i of bySize) {
      if (grid.boxes.length >= MAX_LABELS || tried > 20000) break;
      if (!isShown(i)) continue;
      const at = placeOf(i);
      if (at.x < -at.r || at.y < -at.r || at.x > width + at.r || at.y > height + at.r) continue;
      ++tried;
      const size = 11 + Math.min(3, Math.round(at.r / 6));
      ctx.font = size + "px " + LABEL_FONT;
      const box = placeLabel(ctx, grid, shortLabel(nodes.label[i]), at, size, width, height);
      if (box === null) continue;
      box.node = i;
      ctx.fillStyle = "rgba(255, 255, 255, 0.75)";
      ctx.fillRect(box.x, box.y, box.w, box.h);
      ctx.fillStyle = "#222";
      ctx.fillText(box.text, box.x + 2, box.y + box.h / 2);
    }
    placedLabels = grid.boxes;
  }

  function spotlight() {
    const next = hovered !== null ? hovered : selected;
    if (next === focus) return;
    focus = next;
    drawSpotlight();
  }

  function drawSpotlight() {
    const { ctx, width, height } = canvasContext(overlay);
    if (focus === null) return;
    ctx.fillStyle = "rgba(255, 255, 255, 0.7)";
    ctx.fillRect(0, 0, width, height);
    const i = Number(focus),
      centre = placeOf(i);
    const around = Array.from(neighbours[i].keys(), (j) => ({ index: j, at: placeOf(j) }));
    ctx.strokeStyle = "rgba(60, 60, 60, 0.7)";
    for (const n of around) {
      ctx.lineWidth = edges.width[neighbours[i].get(n.index)] + 0.3;
      ctx.beginPath();
      ctx.moveTo(centre.x, centre.y);
      ctx.lineTo(n.at.x, n.at.y);
      ctx.stroke();
    }
    const disc = (at, outline) => {
      ctx.beginPath();
      ctx.arc(at.x, at.y, at.r, 0, 2 * Math.PI);
      ctx.fillStyle = at.color;
      ctx.fill();
      ctx.lineWidth = outline;
      ctx.strokeStyle = "#fff";
      ctx.stroke();
    };
    for (const n of around) disc(n.at, 1);
    disc(centre, 2);
    // The focus's label first, then its largest neighbours' wherever they fit.
    const grid = new LabelGrid();
    ctx.textBaseline = "middle";
    ctx.font = "bold 13px " + LABEL_FONT;
    const own = placeLabel(ctx, grid, shortLabel(nodes.label[i]), centre, 13, width, height) || {
      x: centre.x + centre.r + 3,
      y: centre.y - 8.5,
      w: ctx.measureText(shortLabel(nodes.label[i])).width + 4,
      h: 17,
      text: shortLabel(nodes.label[i]),
    };
    own.node = i;
    ctx.fillStyle = "rgba(255, 255, 255, 0.95)";
    ctx.fillRect(own.x, own.y, own.w, own.h);
    ctx.fillStyle = "#000";
    ctx.fillText(own.text, own.x + 2, own.y + own.h / 2);
    ctx.font = "12px " + LABEL_FONT;
    around.sort((a, b) => sizeValue[b.index] - sizeValue[a.index]);
    for (const n of around.slice(0, 200)) {
      const box = placeLabel(ctx, grid, shortLabel(nodes.label[n.index]), n.at, 12, width, height);
      if (box === null) continue;
      box.node = n.index;
      ctx.fillStyle = "rgba(255, 255, 255, 0.85)";
      ctx.fillRect(box.x, box.y, box.w, box.h);
      ctx.fillStyle = "#222";
      ctx.fillText(box.text, box.x + 2, box.y + box.h / 2);
    }
    spotlightLabels = grid.boxes;
  }
  let spotlightLabels = [];
  // The spotlight follows the camera and the window.
  renderer.on("afterRender", () => {
    placeLabels();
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
  renderer.on("clickNode", ({ node }) => select(Number(node), true));
  renderer.on("clickStage", () => unselect());
  renderer.on("clickEdge", ({ edge }) => showLink(Number(edge)));

  function select(i, centre) {
    selected = String(i);
    spotlight();
    showPanel(i);
    saveView();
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
    saveView();
  }

  $("panel-close").addEventListener("click", unselect);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && selected !== null && event.target !== input) unselect();
  });
  $("fit").addEventListener("click", () => renderer.getCamera().animatedReset({ duration: 300 }));

  // The side panel: one node's facts and its lists of neighbours, as the view names them.
  function showPanel(i) {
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
      b.addEventListener("click", () => showEgo(i, depth));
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
      docs.heading,
      own.map((d) => ({ index: d })),
      (entry) => documentItem(entry.index),
    );
    $("panel").hidden = false;
    $("panel").scrollTop = 0;
  }

  // The weight of the link to a neighbour, which opens the link's panel.
  function linkButton(i, j, weight) {
    const e = neighbours[i].get(j);
    if (e === undefined) return element("span", " " + formatWeight(weight), "weight");
    const b = element("button", formatWeight(weight), "link weight");
    b.type = "button";
    b.title = docs.shared;
    b.addEventListener("click", () => showLink(e));
    const wrap = element("span", " ");
    wrap.append(b);
    return wrap;
  }

  const docs = data.documents;
  const documentsOf = (i) => (docs.start ? docs.list.slice(docs.start[i], docs.start[i + 1]) : []);
  const byYearDesc = (a, b) =>
    docs.year[b] - docs.year[a] || docs.title[a].localeCompare(docs.title[b]);
  const documentItem = (d) => [
    element("span", docs.title[d] || "(untitled)"),
    element("span", docs.year[d] ? " (" + docs.year[d] + ")" : "", "weight"),
  ];

  // A link's panel: its two ends, its weight and years, and the documents they share.
  function showLink(e) {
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
      docs.shared,
      shared.map((d) => ({ index: d })),
      (entry) => documentItem(entry.index),
    );
    $("panel").hidden = false;
    $("panel").scrollTop = 0;
    window.norvaneMap.linkShown = { link: e, shared: shared.length };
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

  const yearOf = (j) => (nodes.first && nodes.first[j] ? " (" + nodes.first[j] + ")" : "");

  // The neighbours of one kind: directly linked ones weigh their link, those reached through a
  // neighbour of the `through` kind weigh 1 each.
  function gather(i, spec) {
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

  // Search: nodes of the first kind whose label holds the typed text, ignoring case and accents; names that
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
      if (kindOf(i) !== 0) continue;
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
    return n + " " + (n === 1 ? data.size.one : data.size.many);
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
      li.append(swatch, element("span", row.label, "name"));
      if (row.count !== null)
        li.append(element("span", "(" + row.count.toLocaleString("en") + ")", "more"));
      ul.append(li);
    }
    legend.append(ul);
    if (built.rows.length > shown)
      legend.append(element("div", "and " + (built.rows.length - shown) + " more", "note"));
    legend.append(element("div", "Size: " + data.size.legend, "note"));
  }

  let currentScheme = schemes[0].name,
    currentRows = scheme.rows;
  function recolour(name) {
    const chosen = schemes.find((s) => s.name === name);
    if (!chosen) return;
    const built = chosen.build();
    graph.updateEachNodeAttributes(
      (key, attrs) => {
        attrs.color = built.colours[Number(key)];
        return attrs;
      },
      { attributes: ["color"] },
    );
    currentScheme = name;
    currentRows = built.rows;
    showLegend(name, built);
    saveView();
  }

  showLegend(schemes[0].name, scheme);

  // Filters: what is shown of the graph. A node is shown when it passes every filter; a link when
  // both its ends are shown and it passes the weight and years.
  const view = {
    hideIsolated: false,
    minValue: 0,
    minWeight: 0,
    from: 0,
    to: 0,
    group: "",
    ego: null,
    depth: 1,
  };
  let firstYear = Infinity,
    lastYear = -Infinity,
    mostValue = 0,
    heaviest = 0;
  for (let i = 0; i < count; ++i) {
    mostValue = Math.max(mostValue, sizeValue[i]);
    if (nodes.first && nodes.first[i] > 0) firstYear = Math.min(firstYear, nodes.first[i]);
    if (nodes.last && nodes.last[i] > 0) lastYear = Math.max(lastYear, nodes.last[i]);
  }
  for (let e = 0; e < edges.source.length; ++e) heaviest = Math.max(heaviest, edges.weight[e]);
  const hasYears = lastYear >= firstYear;
  view.from = hasYears ? firstYear : 0;
  view.to = hasYears ? lastYear : 0;
  const yearsFull = () => !hasYears || (view.from <= firstYear && view.to >= lastYear);
  const inYears = (first, last) =>
    yearsFull() || (first > 0 && first <= view.to && (last || first) >= view.from);

  function egoNodes() {
    const reached = new Set([view.ego]);
    let ring = [view.ego];
    for (let d = 0; d < view.depth; ++d) {
      const next = [];
      for (const i of ring)
        for (const j of neighbours[i].keys())
          if (!reached.has(j)) {
            reached.add(j);
            next.push(j);
          }
      ring = next;
    }
    return reached;
  }

  function applyFilters() {
    const ego = view.ego !== null ? egoNodes() : null;
    let grouping = null,
      groupId = 0;
    if (view.group !== "") {
      const [k, g] = view.group.split(":").map(Number);
      grouping = data.groupings[k] || null;
      groupId = g;
    }
    let authors = 0,
      shownAuthors = 0;
    for (let i = 0; i < count; ++i) {
      const main = kindOf(i) === 0;
      let show = true;
      if (main && sizeValue[i] < view.minValue) show = false;
      if (
        show &&
        view.hideIsolated &&
        main &&
        !Array.from(neighbours[i].keys()).some((j) => j !== i)
      )
        show = false;
      if (show && nodes.first && !inYears(nodes.first[i], nodes.last ? nodes.last[i] : 0))
        show = false;
      if (show && grouping && grouping.groups[i] !== groupId && grouping.groups[i] !== -2)
        show = false;
      if (show && ego && !ego.has(i)) show = false;
      shownNode[i] = show ? 1 : 0;
      if (main) {
        ++authors;
        shownAuthors += show;
      }
    }
    let shownLinks = 0;
    const shownLink = new Uint8Array(edges.source.length);
    for (let e = 0; e < edges.source.length; ++e) {
      const show =
        shownNode[edges.source[e]] &&
        shownNode[edges.target[e]] &&
        edges.weight[e] >= view.minWeight &&
        (!edges.first || inYears(edges.first[e], edges.last[e]));
      shownLink[e] = show ? 1 : 0;
      shownLinks += show;
    }
    graph.updateEachNodeAttributes(
      (key, attrs) => {
        attrs.hidden = !shownNode[Number(key)];
        return attrs;
      },
      { attributes: ["hidden"] },
    );
    let e = 0;
    graph.updateEachEdgeAttributes(
      (key, attrs) => {
        attrs.hidden = !shownLink[e++];
        return attrs;
      },
      { attributes: ["hidden"] },
    );
    const kindName = data.kinds.length > 0 ? data.kinds[0].toLowerCase() : "nodes";
    $("counts").textContent =
      "Shown: " +
      shownAuthors.toLocaleString("en") +
      " of " +
      authors.toLocaleString("en") +
      " " +
      kindName +
      ", " +
      shownLinks.toLocaleString("en") +
      " of " +
      edges.source.length.toLocaleString("en") +
      " links";
    window.norvaneMap.shown = { nodes: shownAuthors, links: shownLinks };
    saveView();
  }

  function slider(id, min, max, step, value, onInput, text) {
    const input = $(id);
    input.min = String(min);
    input.max = String(max);
    input.step = String(step);
    input.value = String(value);
    const out = $(id + "-out");
    const update = () => {
      onInput(Number(input.value));
      out.textContent = text(Number(input.value));
      applyFilters();
    };
    input.addEventListener("input", update);
    out.textContent = text(value);
    return (v) => {
      input.value = String(v);
      out.textContent = text(Number(input.value));
    };
  }

  $("min-value-name").textContent = data.size.many;
  $("isolated-name").textContent = data.isolated;
  const setMinValue = slider(
    "min-value",
    0,
    Math.max(1, Math.ceil(mostValue)),
    1,
    0,
    (v) => (view.minValue = v),
    (v) => String(v),
  );
  const setMinWeight = slider(
    "min-weight",
    0,
    Math.max(1, Math.ceil(heaviest)),
    heaviest > 20 ? 1 : 0.5,
    0,
    (v) => (view.minWeight = v),
    (v) => String(v),
  );
  $("years").hidden = !hasYears;
  const yearsText = () => view.from + "\u2013" + view.to;
  const setFrom = slider(
    "year-from",
    firstYear,
    lastYear,
    1,
    view.from,
    (v) => {
      view.from = v;
      if (view.to < v) setTo((view.to = v));
    },
    yearsText,
  );
  const setTo = slider(
    "year-to",
    firstYear,
    lastYear,
    1,
    view.to,
    (v) => {
      view.to = v;
      if (view.from > v) setFrom((view.from = v));
    },
    yearsText,
  );
  $("hide-isolated").addEventListener("change", () => {
    view.hideIsolated = $("hide-isolated").checked;
    applyFilters();
  });
  const picker = $("group-filter");
  picker.append(element("option", "everyone"));
  picker.options[0].value = "";
  data.groupings.forEach((g, k) => {
    if (!g.names.length || g.name === "kind") return;
    g.names.slice(0, 200).forEach((name, id) => {
      const o = element("option", g.name + ": " + name);
      o.value = k + ":" + id;
      picker.append(o);
    });
  });
  $("group").hidden = picker.options.length <= 1;
  picker.addEventListener("change", () => {
    view.group = picker.value;
    applyFilters();
  });
  function showEgo(i, depth) {
    view.ego = i;
    view.depth = depth;
    $("ego").hidden = false;
    $("ego-name").textContent =
      nodes.label[i] + (depth === 1 ? " and co-authors" : " and two steps around");
    applyFilters();
  }
  $("ego-clear").addEventListener("click", () => {
    view.ego = null;
    $("ego").hidden = true;
    applyFilters();
  });

  // The view lives in the URL's fragment, so that a copied link reopens it.
  let restoring = true;
  function saveView() {
    if (restoring) return;
    const camera = renderer.getCamera().getState();
    const p = new URLSearchParams();
    p.set("x", camera.x.toFixed(4));
    p.set("y", camera.y.toFixed(4));
    p.set("z", camera.ratio.toFixed(4));
    p.set("colour", currentScheme);
    if (view.minValue) p.set("min", String(view.minValue));
    if (view.minWeight) p.set("weight", String(view.minWeight));
    if (!yearsFull()) p.set("years", view.from + "-" + view.to);
    if (view.hideIsolated) p.set("isolated", "hide");
    if (view.group) p.set("group", view.group);
    if (view.ego !== null) p.set("around", view.ego + ":" + view.depth);
    if (selected !== null) p.set("author", selected);
    history.replaceState(null, "", "#" + p.toString());
  }
  function restoreView() {
    const p = new URLSearchParams(location.hash.slice(1));
    const number = (k) => (p.has(k) && Number.isFinite(Number(p.get(k))) ? Number(p.get(k)) : null);
    if (p.has("colour") && p.get("colour") !== currentScheme) recolour(p.get("colour"));
    if (number("min") !== null) setMinValue((view.minValue = number("min")));
    if (number("weight") !== null) setMinWeight((view.minWeight = number("weight")));
    const years = /^(\d+)-(\d+)$/.exec(p.get("years") || "");
    if (years && hasYears) {
      setFrom((view.from = Number(years[1])));
      setTo((view.to = Number(years[2])));
    }
    if (p.get("isolated") === "hide") $("hide-isolated").checked = view.hideIsolated = true;
    if (p.has("group") && Array.from(picker.options).some((o) => o.value === p.get("group")))
      picker.value = view.group = p.get("group");
    const around = /^(\d+):([12])$/.exec(p.get("around") || "");
    if (around && Number(around[1]) < count) showEgo(Number(around[1]), Number(around[2]));
    applyFilters();
    const author = number("author");
    if (author !== null && Number.isInteger(author) && author >= 0 && author < count)
      select(author, false);
    if (number("x") !== null && number("y") !== null && number("z") !== null && number("z") > 0)
      renderer.getCamera().setState({ x: number("x"), y: number("y"), ratio: number("z") });
  }
  renderer.getCamera().on("updated", () => {
    clearTimeout(saveView.timer);
    saveView.timer = setTimeout(saveView, 200);
  });
  restoreView();
  restoring = false;
  saveView();

  function notice(text) {
    $("notice").textContent = text;
    $("notice").hidden = false;
  }

  // The current view as a picture: links, discs and labels as drawn, the title and the legend.
  function viewSvg() {
    const { width, height } = renderer.getDimensions();
    const legendRows = currentRows.slice(0, 12);
    const legendHeight = 24 + 18 * legendRows.length;
    const esc = (t) =>
      String(t)
        .replace(/&/g, "&amp;")
        .replace(/[<]/g, "&lt;")
        .replace(/[>]/g, "&gt;")
        .replace(/"/g, "&quot;");
    const num = (v) => (Math.round(v * 10) / 10).toString();
    const out = [
      '<svg xmlns="http://www.w3.org/2000/svg" width="' +
        width +
        '" height="' +
        (height + legendHeight) +
        '" viewBox="0 0 ' +
        width +
        " " +
        (height + legendHeight) +
        '" font-family="DejaVu Sans, Verdana, sans-serif">',
      '<rect width="100%" height="100%" fill="#fff"/>',
      "<title>" + esc($("title").textContent) + "</title>",
      '<g id="links" stroke="#c8c8c8">',
    ];
    const at = new Map();
    const placed = (i) => (at.has(i) ? at.get(i) : at.set(i, placeOf(i)).get(i));
    const inside = (p) => p.x >= -p.r && p.y >= -p.r && p.x <= width + p.r && p.y <= height + p.r;
    graph.forEachEdge((key, attrs, source, target) => {
      if (attrs.hidden) return;
      const a = placed(Number(source)),
        b = placed(Number(target));
      if (!inside(a) && !inside(b)) return;
      out.push(
        '<line x1="' +
          num(a.x) +
          '" y1="' +
          num(a.y) +
          '" x2="' +
          num(b.x) +
          '" y2="' +
          num(b.y) +
          '" stroke-width="' +
          num(attrs.size * 0.6) +
          '"/>',
      );
    });
    out.push('</g><g id="nodes" stroke="#fff">');
    graph.forEachNode((key, attrs) => {
      if (attrs.hidden) return;
      const p = placed(Number(key));
      if (!inside(p)) return;
      out.push(
        '<circle cx="' +
          num(p.x) +
          '" cy="' +
          num(p.y) +
          '" r="' +
          num(p.r) +
          '" fill="' +
          esc(attrs.color) +
          '"/>',
      );
    });
    out.push('</g><g id="labels" font-size="12" fill="#222">');
    for (const b of placedLabels)
      out.push(
        '<text x="' +
          num(b.x + 2) +
          '" y="' +
          num(b.y + b.h / 2 + 4) +
          '">' +
          esc(b.text) +
          "</text>",
      );
    out.push('</g><g id="legend" font-size="12" transform="translate(10,' + (height + 6) + ')">');
    out.push(
      '<text y="12" font-weight="bold">' +
        esc("Colour: " + currentScheme + " \u00b7 Size: " + data.size.legend) +
        "</text>",
    );
    legendRows.forEach((row, k) => {
      const y = 30 + 18 * k;
      out.push(
        '<circle cx="6" cy="' +
          (y - 4) +
          '" r="5" fill="' +
          esc(row.colour) +
          '"/><text x="16" y="' +
          y +
          '">' +
          esc(row.label + (row.count !== null ? " (" + row.count + ")" : "")) +
          "</text>",
      );
    });
    out.push("</g></svg>");
    return out.join("\n");
  }

  function viewPng() {
    return new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => {
        const canvas = document.createElement("canvas");
        canvas.width = image.width;
        canvas.height = image.height;
        canvas.getContext("2d").drawImage(image, 0, 0);
        resolve(canvas.toDataURL("image/png"));
      };
      image.onerror = () => reject(new Error("the view could not be drawn"));
      image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(viewSvg());
    });
  }

  function download(name, url) {
    const a = element("a");
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
  }
  $("export-svg").addEventListener("click", () =>
    download("map.svg", URL.createObjectURL(new Blob([viewSvg()], { type: "image/svg+xml" }))),
  );
  $("export-png").addEventListener("click", () =>
    viewPng().then((url) => download("map.png", url)),
  );

  window.norvaneMap.graph = graph;
  window.norvaneMap.svg = viewSvg;
  window.norvaneMap.png = viewPng;
  // The label boxes drawn now, for the tests: the map's own, and the spotlight's.
  window.norvaneMap.labels = () => ({
    map: placedLabels.map((b) => ({ ...b })),
    spotlight: spotlightLabels.map((b) => ({ ...b })),
  });
  window.norvaneMap.selected = () => selected;
  window.norvaneMap.focus = () => focus;
  window.norvaneMap.find = find;
})();
