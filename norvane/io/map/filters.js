// Filters: what is shown of the graph. A node is shown when it passes every filter (papers,
// years, a group, the neighbourhood of one author); a link when both its ends are shown and it
// passes the weight and years.
(function (map) {
  "use strict";
  const { $, element } = map;

  map.view = {
    hideIsolated: false,
    minValue: 0,
    minWeight: 0,
    from: 0,
    to: 0,
    group: "",
    ego: null,
    depth: 1,
  };
  const view = map.view;
  let firstYear = Infinity,
    lastYear = -Infinity;
  // Which links the filters leave; the graph starts with every node and link shown.
  let shownLink = null;

  map.hasYears = () => lastYear >= firstYear;
  map.yearsFull = () => !map.hasYears() || (view.from <= firstYear && view.to >= lastYear);
  const inYears = (first, last) =>
    map.yearsFull() || (first > 0 && first <= view.to && (last || first) >= view.from);

  function egoNodes() {
    const reached = new Set([view.ego]);
    let ring = [view.ego];
    for (let d = 0; d < view.depth; ++d) {
      const next = [];
      for (const i of ring)
        for (const j of map.neighbours[i].keys())
          if (!reached.has(j)) {
            reached.add(j);
            next.push(j);
          }
      ring = next;
    }
    return reached;
  }

  map.applyFilters = function () {
    const { data, nodes, edges, count, sizeValue, neighbours, shownNode, kindOf } = map;
    const ego = view.ego !== null ? egoNodes() : null;
    let grouping = null,
      groupId = 0;
    if (view.group !== "") {
      const [k, g] = view.group.split(":").map(Number);
      grouping = data.groupings[k] || null;
      groupId = g;
    }
    if (shownLink === null) shownLink = new Uint8Array(edges.source.length).fill(1);
    let authors = 0,
      shownAuthors = 0,
      nodesChanged = false;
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
      nodesChanged = nodesChanged || shownNode[i] !== (show ? 1 : 0);
      shownNode[i] = show ? 1 : 0;
      if (main) {
        ++authors;
        shownAuthors += show;
      }
    }
    let shownLinks = 0,
      linksChanged = false;
    for (let e = 0; e < edges.source.length; ++e) {
      const show =
        shownNode[edges.source[e]] &&
        shownNode[edges.target[e]] &&
        edges.weight[e] >= view.minWeight &&
        (!edges.first || inYears(edges.first[e], edges.last[e]));
      linksChanged = linksChanged || shownLink[e] !== (show ? 1 : 0);
      shownLink[e] = show ? 1 : 0;
      shownLinks += show;
    }
    // Each update makes the renderer process the whole graph again: only when the filters changed
    // what is shown (not at the start, when they show everything).
    if (nodesChanged)
      map.graph.updateEachNodeAttributes(
        (key, attrs) => {
          attrs.hidden = !shownNode[Number(key)];
          return attrs;
        },
        { attributes: ["hidden"] },
      );
    if (linksChanged) {
      let e = 0;
      map.graph.updateEachEdgeAttributes(
        (key, attrs) => {
          attrs.hidden = !shownLink[e++];
          return attrs;
        },
        { attributes: ["hidden"] },
      );
    }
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
    map.saveView();
  };

  // A range input with its output (the two year inputs share one); returns a function that moves
  // it without filtering.
  function slider(id, min, max, step, value, onInput, text, outId = id + "-out") {
    const input = $(id);
    input.min = String(min);
    input.max = String(max);
    input.step = String(step);
    input.value = String(value);
    const out = $(outId);
    const update = () => {
      onInput(Number(input.value));
      out.textContent = text(Number(input.value));
      map.applyFilters();
    };
    input.addEventListener("input", update);
    out.textContent = text(value);
    return (v) => {
      input.value = String(v);
      out.textContent = text(Number(input.value));
    };
  }

  map.startFilters = function () {
    const { data, nodes, edges, count, sizeValue } = map;
    let mostValue = 0,
      heaviest = 0;
    for (let i = 0; i < count; ++i) {
      mostValue = Math.max(mostValue, sizeValue[i]);
      if (nodes.first && nodes.first[i] > 0) firstYear = Math.min(firstYear, nodes.first[i]);
      if (nodes.last && nodes.last[i] > 0) lastYear = Math.max(lastYear, nodes.last[i]);
    }
    for (let e = 0; e < edges.source.length; ++e) heaviest = Math.max(heaviest, edges.weight[e]);
    const hasYears = map.hasYears();
    view.from = hasYears ? firstYear : 0;
    view.to = hasYears ? lastYear : 0;

    $("min-value-name").textContent = data.size.many;
    $("isolated-name").textContent = data.isolated;
    map.setMinValue = slider(
      "min-value",
      0,
      Math.max(1, Math.ceil(mostValue)),
      1,
      0,
      (v) => (view.minValue = v),
      (v) => String(v),
    );
    map.setMinWeight = slider(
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
    map.setFrom = slider(
      "year-from",
      firstYear,
      lastYear,
      1,
      view.from,
      (v) => {
        view.from = v;
        if (view.to < v) map.setTo((view.to = v));
      },
      yearsText,
      "years-out",
    );
    map.setTo = slider(
      "year-to",
      firstYear,
      lastYear,
      1,
      view.to,
      (v) => {
        view.to = v;
        if (view.from > v) map.setFrom((view.from = v));
      },
      yearsText,
      "years-out",
    );
    $("hide-isolated").addEventListener("change", () => {
      view.hideIsolated = $("hide-isolated").checked;
      map.applyFilters();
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
      map.applyFilters();
    });
    $("ego-clear").addEventListener("click", () => {
      view.ego = null;
      $("ego").hidden = true;
      map.applyFilters();
    });
  };

  // Only node i and the nodes one or two steps around it.
  map.showEgo = function (i, depth) {
    view.ego = i;
    view.depth = depth;
    $("ego").hidden = false;
    $("ego-name").textContent =
      map.nodes.label[i] + (depth === 1 ? " and co-authors" : " and two steps around");
    map.applyFilters();
  };
})(window.mapPage);
