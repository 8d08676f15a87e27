// What every part of the map shares: the namespace they fill (window.mapPage), small helpers
// for the page and the texts they draw. Every text from the graph reaches the page through
// textContent or the canvas, never as markup.
(function () {
  "use strict";
  const map = (window.mapPage = {});

  map.LABEL_FONT = '"DejaVu Sans", Verdana, sans-serif';
  map.LABEL_LENGTH = 48;
  map.LIST_LENGTH = 60;

  map.$ = (id) => document.getElementById(id);
  map.element = (tag, text, className) => {
    const e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = String(text);
    if (className) e.className = className;
    return e;
  };
  map.hex = (rgb) => "#" + (rgb >>> 0).toString(16).padStart(6, "0");
  map.shortLabel = (text) =>
    text.length > map.LABEL_LENGTH ? text.slice(0, map.LABEL_LENGTH - 1) + "\u2026" : text;

  // A message in the middle of the map, when there is nothing to draw.
  map.notice = (text) => {
    map.$("notice").textContent = text;
    map.$("notice").hidden = false;
  };
})();
