// The camera: centring on a node beside the panel, fitting the whole graph, and keeping the
// view's link up to date while the camera moves.
(function (map) {
  "use strict";

  // Into the middle of what the panel leaves visible, zoomed in on large graphs.
  map.centreOn = function (key) {
    const renderer = map.renderer,
      count = map.count;
    const at = renderer.getNodeDisplayData(key);
    const camera = renderer.getCamera();
    const ratio = Math.min(camera.ratio, count > 2000 ? 0.15 : count > 200 ? 0.5 : 1);
    const { width, height } = renderer.getDimensions();
    const shift = Math.min(map.$("panel").offsetWidth, width / 2) / 2;
    const a = renderer.viewportToFramedGraph({ x: width / 2, y: height / 2 });
    const b = renderer.viewportToFramedGraph({ x: width / 2 + shift, y: height / 2 });
    const dx = ((b.x - a.x) * ratio) / camera.ratio,
      dy = ((b.y - a.y) * ratio) / camera.ratio;
    camera.animate({ x: at.x + dx, y: at.y + dy, ratio: ratio }, { duration: 400 });
  };

  map.startCamera = function () {
    const camera = map.renderer.getCamera();
    map.$("fit").addEventListener("click", () => camera.animatedReset({ duration: 300 }));
    let timer = null;
    camera.on("updated", () => {
      clearTimeout(timer);
      timer = setTimeout(map.saveView, 200);
    });
  };
})(window.mapPage);
