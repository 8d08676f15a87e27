// What the pointer or the selection points at: that node and its neighbours stand out. They are
// drawn on a canvas of their own over a veil, so that hovering never redraws the graph.
(function (map) {
  "use strict";
  let overlay = null,
    hovered = null,
    focus = null,
    labels = [];

  map.startSpotlight = function () {
    overlay = map.element("canvas", null, "highlight");
    map.$("map").append(overlay);
  };

  map.hover = function (node) {
    hovered = node;
    map.spotlight();
  };

  // Follows the hovered node, else the selected one.
  map.spotlight = function () {
    const next = hovered !== null ? hovered : map.selected;
    if (next === focus) return;
    focus = next;
    map.drawSpotlight();
  };

  map.drawSpotlight = function () {
    const { nodes, edges, neighbours, sizeValue, LABEL_FONT, shortLabel } = map;
    const { ctx, width, height } = map.canvasContext(overlay);
    if (focus === null) return;
    ctx.fillStyle = "rgba(255, 255, 255, 0.7)";
    ctx.fillRect(0, 0, width, height);
    const i = Number(focus),
      centre = map.placeOf(i);
    const around = Array.from(neighbours[i].keys(), (j) => ({ index: j, at: map.placeOf(j) }));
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
    // The focus's label first, then its largest neighbours' wherever they fit. A node the map
    // has labelled already keeps that place, and its label there is covered: seen through the
    // veil beside a second one, it would show the name twice.
    const grid = new map.LabelGrid();
    const before = new Map();
    for (const b of map.placedLabels()) if (b.node !== undefined) before.set(b.node, b);
    const label = (index, at, size, background, colour) => {
      const text = shortLabel(nodes.label[index]);
      const old = before.get(index);
      let box = null;
      if (old) {
        ctx.fillStyle = "rgba(255, 255, 255, 0.9)";
        ctx.fillRect(old.x, old.y, old.w, old.h);
        const w = Math.max(ctx.measureText(text).width + 4, old.w),
          h = Math.max(size + 4, old.h);
        const there = { x: old.x, y: old.y + (old.h - h) / 2, w: w, h: h, text: text };
        if (there.x + w <= width && there.y >= 0 && there.y + h <= height && grid.fits(there)) {
          grid.add(there);
          box = there;
        }
      }
      if (box === null) box = map.placeLabel(ctx, grid, text, at, size, width, height);
      if (box === null) return null;
      box.node = index;
      ctx.fillStyle = background;
      ctx.fillRect(box.x, box.y, box.w, box.h);
      ctx.fillStyle = colour;
      ctx.fillText(box.text, box.x + 2, box.y + box.h / 2);
      return box;
    };
    ctx.textBaseline = "middle";
    ctx.font = "bold 13px " + LABEL_FONT;
    if (label(i, centre, 13, "rgba(255, 255, 255, 0.95)", "#000") === null) {
      // No free place: beside the disc all the same, over whatever is there.
      const text = shortLabel(nodes.label[i]);
      const own = {
        x: centre.x + centre.r + 3,
        y: centre.y - 8.5,
        w: ctx.measureText(text).width + 4,
        h: 17,
        text: text,
        node: i,
      };
      ctx.fillStyle = "rgba(255, 255, 255, 0.95)";
      ctx.fillRect(own.x, own.y, own.w, own.h);
      ctx.fillStyle = "#000";
      ctx.fillText(own.text, own.x + 2, own.y + own.h / 2);
    }
    ctx.font = "12px " + LABEL_FONT;
    around.sort((a, b) => sizeValue[b.index] - sizeValue[a.index]);
    for (const n of around.slice(0, 200))
      label(n.index, n.at, 12, "rgba(255, 255, 255, 0.85)", "#222");
    labels = grid.boxes;
  };

  map.focus = () => focus;
  map.spotlightLabels = () => labels;
})(window.mapPage);
