// The view lives in the URL's fragment, so that a copied link reopens it: the camera, the
// colour scheme, the filters and the selected node.
(function (map) {
  "use strict";
  let restoring = true;

  map.saveView = function () {
    if (restoring) return;
    const view = map.view;
    const camera = map.renderer.getCamera().getState();
    const p = new URLSearchParams();
    p.set("x", camera.x.toFixed(4));
    p.set("y", camera.y.toFixed(4));
    p.set("z", camera.ratio.toFixed(4));
    p.set("colour", map.currentScheme);
    if (view.minValue) p.set("min", String(view.minValue));
    if (view.minWeight) p.set("weight", String(view.minWeight));
    if (!map.yearsFull()) p.set("years", view.from + "-" + view.to);
    if (view.hideIsolated) p.set("isolated", "hide");
    if (view.group) p.set("group", view.group);
    if (view.ego !== null) p.set("around", view.ego + ":" + view.depth);
    if (map.selected !== null) p.set("author", map.selected);
    history.replaceState(null, "", "#" + p.toString());
  };

  // Opens the view the fragment names, then keeps the fragment up to date.
  map.restoreView = function () {
    const { view, count, $ } = map;
    const p = new URLSearchParams(location.hash.slice(1));
    const number = (k) => (p.has(k) && Number.isFinite(Number(p.get(k))) ? Number(p.get(k)) : null);
    if (p.has("colour") && p.get("colour") !== map.currentScheme) map.recolour(p.get("colour"));
    if (number("min") !== null) map.setMinValue((view.minValue = number("min")));
    if (number("weight") !== null) map.setMinWeight((view.minWeight = number("weight")));
    const years = /^(\d+)-(\d+)$/.exec(p.get("years") || "");
    if (years && map.hasYears()) {
      map.setFrom((view.from = Number(years[1])));
      map.setTo((view.to = Number(years[2])));
    }
    if (p.get("isolated") === "hide") $("hide-isolated").checked = view.hideIsolated = true;
    const picker = $("group-filter");
    if (p.has("group") && Array.from(picker.options).some((o) => o.value === p.get("group")))
      picker.value = view.group = p.get("group");
    const around = /^(\d+):([12])$/.exec(p.get("around") || "");
    if (around && Number(around[1]) < count) map.showEgo(Number(around[1]), Number(around[2]));
    map.applyFilters();
    const author = number("author");
    if (author !== null && Number.isInteger(author) && author >= 0 && author < count)
      map.select(author, false);
    if (number("x") !== null && number("y") !== null && number("z") !== null && number("z") > 0)
      map.renderer.getCamera().setState({ x: number("x"), y: number("y"), ratio: number("z") });
    restoring = false;
    map.saveView();
  };
})(window.mapPage);
