// The current view as a picture, SVG or PNG: links, discs and labels as drawn, the title and
// the legend.
(function (map) {
  "use strict";

  map.viewSvg = function () {
    const { renderer, graph, data } = map;
    const { width, height } = renderer.getDimensions();
    const legendRows = map.currentRows.slice(0, 12);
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
      "<title>" + esc(map.$("title").textContent) + "</title>",
      '<g id="links" stroke="#c8c8c8">',
    ];
    const at = new Map();
    const placed = (i) => (at.has(i) ? at.get(i) : at.set(i, map.placeOf(i)).get(i));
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
    for (const b of map.placedLabels())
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
        esc("Colour: " + map.currentScheme + " \u00b7 Size: " + data.size.legend) +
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
  };

  map.viewPng = function () {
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
      image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(map.viewSvg());
    });
  };

  function download(name, url) {
    const a = map.element("a");
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
  }

  map.startExport = function () {
    map
      .$("export-svg")
      .addEventListener("click", () =>
        download(
          "map.svg",
          URL.createObjectURL(new Blob([map.viewSvg()], { type: "image/svg+xml" })),
        ),
      );
    map
      .$("export-png")
      .addEventListener("click", () => map.viewPng().then((url) => download("map.png", url)));
  };
})(window.mapPage);
