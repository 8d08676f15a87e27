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
    // The focus's label first, then its largest neighbours' wherever they fit.
    const grid = new map.LabelGrid();
    ctx.textBaseline = "middle";
    ctx.font = "bold 13px " + LABEL_FONT;
    const own = map.placeLabel(
      ctx,
      grid,
      shortLabel(nodes.label[i]),
      centre,
      13,
      width,
      height,
    ) || {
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
      const box = map.placeLabel(
        ctx,
        grid,
        shortLabel(nodes.label[n.index]),
        n.at,
        12,
        width,
        height,
      );
      if (box === null) continue;
      box.node = n.index;
      ctx.fillStyle = "rgba(255, 255, 255, 0.85)";
      ctx.fillRect(box.x, box.y, box.w, box.h);
      ctx.fillStyle = "#222";
      ctx.fillText(box.text, box.x + 2, box.y + box.h / 2);
    }
    labels = grid.boxes;
  };

  map.focus = () => focus;
  map.spotlightLabels = () => labels;
})(window.mapPage);
