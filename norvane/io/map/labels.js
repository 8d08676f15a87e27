// Labels placed by the page itself on a grid of cells, largest nodes first, so that none
// overlaps another; zoomed out, the names of the largest groups at their centres.
(function (map) {
  "use strict";
  const MAX_LABELS = 400;

  // A canvas over the map at the renderer's size, cleared, in CSS pixels.
  map.canvasContext = function (canvas) {
    const { width, height } = map.renderer.getDimensions();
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
  };

  // Where node i is drawn now, in viewport pixels.
  map.placeOf = function (i) {
    const renderer = map.renderer;
    const d = renderer.getNodeDisplayData(String(i));
    const p = renderer.framedGraphToViewport(d);
    return {
      x: p.x,
      y: p.y,
      r: Math.max(renderer.scaleSize(d.size, renderer.getCamera().ratio), 2),
      color: d.color,
    };
  };

  // Label boxes on a grid of cells, so that a new box is checked against its neighbours only.
  map.LabelGrid = function () {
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
  };

  // Puts the label of a node at `at` right of, left of, above or below its disc, at the first
  // place free in `grid`; returns the box, or null where there is none.
  map.placeLabel = function (ctx, grid, text, at, size, width, height) {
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
  };

  let layer = null,
    bySize = null,
    placed = [];
  const groupCentres = new Map();

  map.startLabels = function () {
    layer = map.element("canvas", null, "labels");
    map.$("map").append(layer);
  };

  // Nodes from the largest down, the order in which they are labelled.
  function largestFirst() {
    if (bySize === null) {
      const value = map.sizeValue;
      bySize = Array.from({ length: map.count }, (_, i) => i).sort(
        (a, b) => value[b] - value[a] || a - b,
      );
    }
    return bySize;
  }

  // The centres of the largest groups of the colour scheme shown, named there when zoomed out.
  function centresOf(name) {
    if (groupCentres.has(name)) return groupCentres.get(name);
    const g = map.data.groupings.find((x) => x.name === name);
    let centres = [];
    if (g && g.name !== "kind") {
      const sum = new Map();
      for (let i = 0; i < map.count; ++i) {
        const c = g.groups[i];
        if (c < 0) continue;
        const d = map.renderer.getNodeDisplayData(String(i));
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
  map.placeLabels = function () {
    const { renderer, view, nodes, LABEL_FONT } = map;
    const { ctx, width, height } = map.canvasContext(layer);
    const grid = new map.LabelGrid();
    ctx.textBaseline = "middle";
    if (renderer.getCamera().ratio >= 0.6 && view.group === "" && view.ego === null) {
      ctx.font = "bold 13px " + LABEL_FONT;
      for (const c of centresOf(map.currentScheme)) {
        const p = renderer.framedGraphToViewport(c);
        const text = map.shortLabel(c.name);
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
    for (const i of largestFirst()) {
      if (grid.boxes.length >= MAX_LABELS || tried > 20000) break;
      if (!map.isShown(i)) continue;
      const at = map.placeOf(i);
      if (at.x < -at.r || at.y < -at.r || at.x > width + at.r || at.y > height + at.r) continue;
      ++tried;
      const size = 11 + Math.min(3, Math.round(at.r / 6));
      ctx.font = size + "px " + LABEL_FONT;
      const box = map.placeLabel(
        ctx,
        grid,
        map.shortLabel(nodes.label[i]),
        at,
        size,
        width,
        height,
      );
      if (box === null) continue;
      box.node = i;
      ctx.fillStyle = "rgba(255, 255, 255, 0.75)";
      ctx.fillRect(box.x, box.y, box.w, box.h);
      ctx.fillStyle = "#222";
      ctx.fillText(box.text, box.x + 2, box.y + box.h / 2);
    }
    placed = grid.boxes;
  };

  map.clearLabels = function () {
    map.canvasContext(layer);
    placed = [];
  };

  // The map's label boxes drawn now.
  map.placedLabels = () => placed;
})(window.mapPage);
