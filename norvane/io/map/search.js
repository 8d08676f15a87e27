// Search: nodes of the first kind whose label holds the typed text, ignoring case and accents;
// names that start with it first, then the larger nodes.
(function (map) {
  "use strict";
  const { element } = map;
  let folded = null,
    matches = [],
    active = -1;
  const fold = (s) =>
    s
      .normalize("NFD")
      .replace(/[\u0300-\u036f]/g, "")
      .toLowerCase();

  map.find = function (text) {
    const { nodes, count, sizeValue, kindOf } = map;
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
  };

  function formatCount(i) {
    const n = map.sizeValue[i];
    return n + " " + (n === 1 ? map.data.size.one : map.data.size.many);
  }

  map.startSearch = function () {
    const input = map.$("search-input"),
      results = map.$("search-results");

    function showResults() {
      results.replaceChildren();
      matches.forEach((m, k) => {
        const li = element("li", map.nodes.label[m.index]);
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

    function choose(k) {
      if (k < 0 || k >= matches.length) return;
      const i = matches[k].index;
      input.value = map.nodes.label[i];
      matches = [];
      showResults();
      map.select(i, true);
    }

    input.addEventListener("input", () => {
      matches = map.find(input.value);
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
        if (matches.length === 0) matches = map.find(input.value);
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
  };
})(window.mapPage);
