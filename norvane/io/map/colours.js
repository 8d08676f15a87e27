// Colour schemes, each giving every node a colour and the legend its rows, the legend itself
// and the change of scheme. A node outside a grouping (-2) keeps its own colour and has no row.
(function (map) {
  "use strict";
  const { element } = map;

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

  function byYear() {
    const { nodes, count } = map;
    let earliest = Infinity,
      latest = -Infinity;
    for (const y of nodes.mean)
      if (y > 0) {
        earliest = Math.min(earliest, y);
        latest = Math.max(latest, y);
      }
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
    const { nodes, count } = map;
    const colours = new Array(count),
      groups = new Map();
    const colourOf = (i, c) =>
      !g.palette || c === -2
        ? map.hex(nodes.color[i])
        : c < 0
          ? OTHER
          : PALETTE[c % PALETTE.length];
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
    const colours = new Array(map.count);
    for (let i = 0; i < map.count; ++i) colours[i] = map.hex(map.nodes.color[i]);
    return { colours: colours, rows: [] };
  }

  // The schemes the data offers, the first one shown at the start.
  map.readSchemes = function () {
    const schemes = map.data.groupings.map((g) => ({ name: g.name, build: () => byGroup(g) }));
    if (map.nodes.mean) schemes.push({ name: "average year", build: byYear });
    if (schemes.length === 0) schemes.push({ name: "colour", build: asGiven });
    map.schemes = schemes;
    map.currentScheme = schemes[0].name;
    map.currentRows = [];
  };

  // The legend: what the colours mean (with a choice when there is more than one scheme) and
  // what the sizes show.
  map.showLegend = function (current, built) {
    const legend = map.$("legend");
    legend.replaceChildren();
    if (map.schemes.length > 1) {
      const label = element("label", "Colour by ");
      const chooser = element("select");
      for (const s of map.schemes) {
        const option = element("option", s.name);
        option.value = s.name;
        option.selected = s.name === current;
        chooser.append(option);
      }
      chooser.addEventListener("change", () => map.recolour(chooser.value));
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
    legend.append(element("div", "Size: " + map.data.size.legend, "note"));
  };

  map.recolour = function (name) {
    const chosen = map.schemes.find((s) => s.name === name);
    if (!chosen) return;
    const built = chosen.build();
    map.graph.updateEachNodeAttributes(
      (key, attrs) => {
        attrs.color = built.colours[Number(key)];
        return attrs;
      },
      { attributes: ["color"] },
    );
    map.currentScheme = name;
    map.currentRows = built.rows;
    map.showLegend(name, built);
    map.saveView();
  };
})(window.mapPage);
