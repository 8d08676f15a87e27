// The page's wiring: reads the data, builds the graph, starts the renderer and each part of the
// map in order, and hands the tests and the benchmark what they look at (window.norvaneMap).
(function (map) {
  "use strict";
  const { $ } = map;
  const timings = { start: performance.now() };
  // For the tests and the benchmark: when the first frame was drawn, and the renderer.
  const handle = (window.norvaneMap = { ready: false, timings: timings });

  map.readData();
  const { count, edges } = map;
  $("title").textContent =
    map.data.title || count.toLocaleString("en") + (count === 1 ? " node" : " nodes");
  document.title = $("title").textContent;
  map.readSchemes();
  map.startSummary();

  if (count === 0) {
    map.notice("This graph has no nodes.");
    $("search-input").disabled = true;
    handle.ready = true;
    return;
  }

  timings.parsed = performance.now();
  const scheme = map.schemes[0].build();
  map.currentRows = scheme.rows;
  const graph = (map.graph = map.buildGraph(scheme.colours));
  timings.built = performance.now();

  // A large map draws its links and labels only while the camera rests: in software WebGL a
  // frame of them costs more than a tenth of a second.
  const large = count > 20000 || edges.source.length > 50000;
  let renderer;
  try {
    // Labels are placed by the page itself (see labels.js), so that none overlaps another.
    renderer = new Sigma(graph, $("map"), {
      renderLabels: false,
      // A click on a link lists its papers; hit-testing links costs too much on the largest maps.
      enableEdgeEvents: edges.source.length <= 100000,
      minCameraRatio: 0.02,
      maxCameraRatio: 4,
      hideEdgesOnMove: large,
      ...map.flatPrograms(),
    });
  } catch (error) {
    map.notice("This map needs WebGL, which this browser does not offer (" + error.message + ").");
    return;
  }
  map.renderer = renderer;
  // The renderer draws its first frame inside its constructor; it is on screen once the
  // browser has had the next animation frame and is free again.
  timings.drawn = performance.now();
  requestAnimationFrame(() =>
    setTimeout(() => {
      timings.firstRender = performance.now();
      handle.ready = true;
    }, 0),
  );
  handle.renderer = renderer;

  map.startLabels();
  map.startSpotlight();
  // The labels and the spotlight follow the camera and the window.
  const mouse = renderer.getMouseCaptor();
  const moving = () =>
    renderer.getCamera().isAnimated() ||
    mouse.isMoving ||
    mouse.draggedEvents > 0 ||
    mouse.currentWheelDirection !== 0;
  let labelsLater = null;
  renderer.on("afterRender", () => {
    clearTimeout(labelsLater);
    if (large && moving()) {
      map.clearLabels();
      labelsLater = setTimeout(map.placeLabels, 150);
    } else map.placeLabels();
    if (map.focus() !== null) map.drawSpotlight();
  });
  renderer.on("enterNode", ({ node }) => map.hover(node));
  renderer.on("leaveNode", () => map.hover(null));
  renderer.on("clickNode", ({ node }) => map.select(Number(node), true));
  renderer.on("clickStage", () => map.unselect());
  renderer.on("clickEdge", ({ edge }) => map.showLink(Number(edge)));

  map.startPanel();
  map.startSearch();
  map.showLegend(map.currentScheme, scheme);
  map.startFilters();
  map.startCamera();
  map.restoreView();
  // The renderer drew before the labels' handler was there.
  map.placeLabels();
  map.startExport();

  handle.graph = graph;
  handle.svg = map.viewSvg;
  handle.png = map.viewPng;
  // The label boxes drawn now, for the tests: the map's own, and the spotlight's.
  handle.labels = () => ({
    map: map.placedLabels().map((b) => ({ ...b })),
    spotlight: map.spotlightLabels().map((b) => ({ ...b })),
  });
  handle.selected = () => map.selected;
  handle.focus = map.focus;
  handle.find = map.find;
})(window.mapPage);
