// What the writer says about the whole network: the summary's sections as tables behind a
// button in the bar, and a notice in a banner that can be dismissed. Neither is there when the
// data lacks it.
(function (map) {
  "use strict";
  const { $, element } = map;

  const text = (v) => (v === undefined || v === null ? "" : String(v));

  // Sections of the expected shape only; a cell is shown as the text it is given.
  function sectionsOf(summary) {
    if (!Array.isArray(summary)) return [];
    return summary
      .filter((s) => s && typeof s === "object" && Array.isArray(s.rows))
      .map((s) => ({
        heading: text(s.heading),
        columns: Array.isArray(s.columns) ? s.columns.map(text) : [],
        rows: s.rows.filter(Array.isArray).map((row) => row.map(text)),
      }));
  }

  function table(section) {
    const t = element("table");
    if (section.columns.length > 0) {
      const tr = element("tr");
      for (const c of section.columns) tr.append(element("th", c));
      const head = element("thead");
      head.append(tr);
      t.append(head);
    }
    const body = element("tbody");
    for (const row of section.rows) {
      const tr = element("tr");
      for (const cell of row) tr.append(element("td", cell));
      body.append(tr);
    }
    t.append(body);
    return t;
  }

  map.startSummary = function () {
    const sections = sectionsOf(map.data.summary);
    const box = $("summary"),
      button = $("summary-open");
    if (sections.length > 0) {
      const body = $("summary-body");
      for (const s of sections) body.append(element("h3", s.heading), table(s));
      button.hidden = false;
      button.addEventListener("click", () => {
        box.hidden = !box.hidden;
        button.setAttribute("aria-expanded", String(!box.hidden));
      });
      $("summary-close").addEventListener("click", () => {
        box.hidden = true;
        button.setAttribute("aria-expanded", "false");
      });
      document.addEventListener("keydown", (event) => {
        if (event.key === "Escape" && !box.hidden) box.hidden = true;
      });
    }
    const notice = text(map.data.notice);
    if (notice !== "") {
      const banner = $("banner");
      // The panels open under the banner while it is there.
      const room = () =>
        document.documentElement.style.setProperty(
          "--banner",
          (banner.hidden ? 0 : banner.offsetHeight) + "px",
        );
      $("banner-text").textContent = notice;
      banner.hidden = false;
      room();
      window.addEventListener("resize", room);
      $("banner-close").addEventListener("click", () => {
        banner.hidden = true;
        room();
      });
    }
  };
})(window.mapPage);
