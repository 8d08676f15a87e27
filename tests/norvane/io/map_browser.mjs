// Opens a map page in headless Chromium as a person would and reports what happened, as JSON on
// standard output: the requests the page made, errors it logged, the time to its first frame,
// what a search for a name opened in the side panel, and how long hovering and searching took.
//
//   node map_browser.mjs --npm DIR PAGE.html [--search TEXT] [--screenshot OUT.png] [--timings] [--features]
//                        [--summary] [--size WIDTHxHEIGHT]
//
// --summary opens the Summary panel from its button and reports its tables as they are shown,
// then dismisses the notice banner.
// --features uses what the map offers beyond the search, as a person would, and reports what
// changed: the label boxes, a click on the largest node, Escape, the filters, the link of the
// view opened again, and the exported pictures.
//
// playwright-core comes from the map's npm folder DIR, which configure fills in the build tree
// (BUILD/norvane/map-npm); Chromium is Debian's, found on PATH.
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

function parseArguments(argv) {
  const options = {
    npm: null,
    page: null,
    search: null,
    screenshot: null,
    timings: false,
    features: false,
    summary: false,
  };
  for (let k = 0; k < argv.length; ++k) {
    if (argv[k] === "--npm") options.npm = argv[++k];
    else if (argv[k] === "--search") options.search = argv[++k];
    else if (argv[k] === "--screenshot") options.screenshot = argv[++k];
    else if (argv[k] === "--timings") options.timings = true;
    else if (argv[k] === "--features") options.features = true;
    else if (argv[k] === "--summary") options.summary = true;
    else if (argv[k] === "--size") options.size = argv[++k].split("x").map(Number);
    else options.page = argv[k];
  }
  if (!options.page || !options.npm)
    throw new Error(
      "usage: map_browser.mjs --npm DIR PAGE.html [--search TEXT] [--screenshot OUT.png] [--timings] [--features] [--summary] [--size WxH]",
    );
  return options;
}

function chromiumPath() {
  const found = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], {
    encoding: "utf8",
  }).trim();
  if (!found) throw new Error("chromium is not on PATH");
  // Debian's /usr/bin/chromium is a wrapper script; the browser behind it takes the flags.
  const real = "/usr/lib/chromium/chromium";
  return fs.existsSync(real) ? real : found;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const { chromium } = createRequire(path.resolve(options.npm, "package.json"))("playwright-core");
  const fileUrl = pathToFileURL(path.resolve(options.page)).href;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "norvane-map-profile-"));
  const args = [
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: args,
    viewport: options.size
      ? { width: options.size[0], height: options.size[1] }
      : { width: 1280, height: 800 },
  });
  const report = { requests: [], errors: [] };
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.on("request", (request) => report.requests.push(request.url()));
    page.on("pageerror", (error) => report.errors.push(String(error)));
    page.on("console", (message) => {
      if (message.type() === "error") report.errors.push(message.text());
    });
    // Anything but the page itself is refused, so a leak cannot reach out even when it is reported.
    await context.route("**/*", (route) =>
      route.request().url() === fileUrl ? route.continue() : route.abort(),
    );

    const opened = Date.now();
    await page.goto(fileUrl);
    try {
      await page.waitForFunction(() => window.norvaneMap && window.norvaneMap.ready, null, {
        timeout: 120000,
      });
    } catch (error) {
      throw new Error("the map never became ready: " + JSON.stringify(report.errors));
    }
    report.loadMs = Date.now() - opened;
    report.firstRenderMs = await page.evaluate(() => {
      const t = window.norvaneMap.timings;
      return t.firstRender !== undefined ? t.firstRender : null;
    });
    // Steps of the start: data parsed, graph built, first frame drawn (before the browser shows it).
    report.steps = await page.evaluate(() => window.norvaneMap.timings);
    report.notice = await page.evaluate(() => {
      const n = document.getElementById("notice");
      return n.hidden ? null : n.textContent;
    });
    // The data's own notice, in the banner over the map.
    report.banner = await page.evaluate(() => {
      const b = document.getElementById("banner");
      return !b || b.hidden ? null : document.getElementById("banner-text").textContent;
    });
    report.summaryButton = await page.isVisible("#summary-open");
    report.title = await page.title();
    report.injected = await page.evaluate(() => window.injected !== undefined);

    if (options.search !== null) {
      await page.fill("#search-input", options.search);
      report.suggestions = await page.$$eval("#search-results li", (items) => items.length);
      await page.press("#search-input", "Enter");
      report.panelTitle = await page.evaluate(() => {
        const panel = document.getElementById("panel");
        return panel.hidden ? null : panel.querySelector("h2").textContent;
      });
      report.panelText = await page.evaluate(() => document.getElementById("panel-body").innerText);
      report.panelElements = await page.evaluate(() =>
        Array.from(document.querySelectorAll("#panel-body *"), (e) => e.tagName.toLowerCase()),
      );
      await page.waitForTimeout(600); // the camera's move to the author
    }
    if (options.timings) report.timings = await page.evaluate(measure);
    if (options.features) report.features = await features(page);
    if (options.summary) report.summary = await summary(page);
    if (options.screenshot) await page.screenshot({ path: options.screenshot });
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.stdout.write(JSON.stringify(report, null, 1) + "\n");
}

// In the page: move the pointer onto a few large nodes (sigma's own hit test, then the
// spotlight of whichever node is drawn on top there) and type a few searches, each timed from
// the event to the next animation frame; then drag the map.
async function measure() {
  const map = window.norvaneMap,
    renderer = map.renderer,
    graph = map.graph;
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const settle = () => new Promise((resolve) => setTimeout(resolve, 50));
  const mouse = renderer.getCanvases().mouse;
  const box = mouse.getBoundingClientRect();
  const move = (x, y) =>
    mouse.dispatchEvent(
      new MouseEvent("mousemove", {
        clientX: box.left + x,
        clientY: box.top + y,
        bubbles: true,
      }),
    );
  const nodes = graph
    .nodes()
    .sort((a, b) => graph.degree(b) - graph.degree(a))
    .slice(0, 5);
  const hover = [],
    hits = [];
  for (const node of nodes) {
    const at = renderer.framedGraphToViewport(renderer.getNodeDisplayData(node));
    move(1, 1);
    await frame();
    await settle();
    const start = performance.now();
    move(at.x, at.y);
    await frame();
    hover.push(performance.now() - start);
    if (map.focus() !== null) hits.push(map.focus());
  }
  move(1, 1);
  const search = [];
  const input = document.getElementById("search-input");
  for (const text of ["a", "ma", "smi", "zh", "ol"]) {
    await settle();
    const start = performance.now();
    input.value = text;
    input.dispatchEvent(new Event("input"));
    await frame();
    search.push(performance.now() - start);
  }
  // A drag across the map, each move until the frame after the next (drawn and shown).
  const pan = [];
  const press = (type, x, y) =>
    mouse.dispatchEvent(
      new MouseEvent(type, { clientX: box.left + x, clientY: box.top + y, bubbles: true }),
    );
  await settle();
  press("mousedown", 400, 300);
  for (let k = 1; k <= 10; ++k) {
    const start = performance.now();
    move(400 - 8 * k, 300 - 4 * k);
    await frame();
    await frame();
    pan.push(performance.now() - start);
  }
  press("mouseup", 320, 260);
  await settle();
  return { hoverMs: hover, searchMs: search, panMs: pan, hovered: hits.length };
}

// Label boxes that overlap another of the same layer.
function overlaps(boxes) {
  let n = 0;
  for (let a = 0; a < boxes.length; ++a)
    for (let b = a + 1; b < boxes.length; ++b) {
      const p = boxes[a],
        q = boxes[b];
      if (p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h) ++n;
    }
  return n;
}

async function features(page) {
  const out = {};
  const frames = () =>
    page.evaluate(
      () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))),
    );
  await frames();
  let labels = await page.evaluate(() => window.norvaneMap.labels());
  out.labels = labels.map.filter((b) => b.node !== undefined).map((b) => b.text);
  out.groupLabels = labels.map.filter((b) => b.group !== undefined).map((b) => b.text);
  out.labelOverlaps = overlaps(labels.map);

  // A click on the largest node: the camera moves to it and the panel opens; Escape closes it.
  const before = await page.evaluate(() => window.norvaneMap.renderer.getCamera().getState());
  const target = await page.evaluate(() => {
    const map = window.norvaneMap,
      graph = map.graph;
    const node = graph
      .nodes()
      .sort((a, b) => graph.getNodeAttribute(b, "size") - graph.getNodeAttribute(a, "size"))[0];
    const p = map.renderer.framedGraphToViewport(map.renderer.getNodeDisplayData(node));
    const box = map.renderer.getCanvases().mouse.getBoundingClientRect();
    return { node: node, x: box.left + p.x, y: box.top + p.y };
  });
  await page.mouse.click(target.x, target.y);
  await page.waitForTimeout(700);
  const after = await page.evaluate(() => window.norvaneMap.renderer.getCamera().getState());
  out.clickMovedCamera =
    Math.abs(after.x - before.x) +
      Math.abs(after.y - before.y) +
      Math.abs(after.ratio - before.ratio) >
    1e-6;
  out.clickSelected = (await page.evaluate(() => window.norvaneMap.selected())) === target.node;
  labels = await page.evaluate(() => window.norvaneMap.labels());
  out.spotlightLabels = labels.spotlight.length;
  out.spotlightOverlaps = overlaps(labels.spotlight);
  // A node the map labelled keeps that place in the spotlight: elsewhere, its name shows twice.
  const mapBox = new Map(labels.map.filter((b) => b.node !== undefined).map((b) => [b.node, b]));
  out.spotlightMoved = labels.spotlight.filter((b) => {
    const m = mapBox.get(b.node);
    return m && !(b.x <= m.x && m.x + m.w <= b.x + b.w && b.y <= m.y && m.y + m.h <= b.y + b.h);
  }).length;
  // The weight of a co-author opens the papers behind the link.
  out.linkShared = await page.evaluate(() => {
    const b = document.querySelector("#panel-body button.weight");
    if (!b) return null;
    b.click();
    return window.norvaneMap.linkShown ? window.norvaneMap.linkShown.shared : null;
  });
  out.linkPanel = await page.evaluate(() => document.getElementById("panel-body").innerText);
  await page.keyboard.press("Escape");
  out.escapeClosed = await page.evaluate(() => document.getElementById("panel").hidden);

  // Filters, with the counts they show.
  out.shownBefore = await page.evaluate(() => window.norvaneMap.shown);
  const setRange = (id, v) =>
    page.evaluate(
      ([id, v]) => {
        const input = document.getElementById(id);
        input.value = String(v);
        input.dispatchEvent(new Event("input"));
      },
      [id, v],
    );
  await setRange("min-value", 2);
  out.shownMinValue = await page.evaluate(() => window.norvaneMap.shown);
  const years = await page.evaluate(() => ({
    min: Number(document.getElementById("year-from").min),
    max: Number(document.getElementById("year-to").max),
  }));
  await setRange("year-to", years.min);
  out.shownYears = await page.evaluate(() => window.norvaneMap.shown);
  out.yearsShown = await page.evaluate(() => document.getElementById("years-out").textContent);
  out.yearsSpan = [years.min, years.max];
  out.counts = await page.evaluate(() => document.getElementById("counts").textContent);

  // The link of this view reopens it.
  await page.waitForTimeout(300);
  const url = page.url();
  out.fragment = new URL(url).hash;
  const again = await page.context().newPage();
  again.on(
    "pageerror",
    (error) => (out.reopenErrors = (out.reopenErrors || []).concat(String(error))),
  );
  await again.goto(url);
  await again.waitForFunction(() => window.norvaneMap && window.norvaneMap.ready, null, {
    timeout: 120000,
  });
  out.shownReopened = await again.evaluate(() => window.norvaneMap.shown);
  await again.close();

  // Pictures of the view.
  out.svg = await page.evaluate(() => {
    const svg = window.norvaneMap.svg();
    const doc = new DOMParser().parseFromString(svg, "image/svg+xml");
    return {
      parsed: doc.getElementsByTagName("parsererror").length === 0,
      legend: doc.getElementById("legend") !== null,
      circles: doc.getElementsByTagName("circle").length,
      text: doc.documentElement.textContent.slice(0, 2000),
    };
  });
  out.png = await page.evaluate(() => window.norvaneMap.png().then((url) => url.slice(0, 22)));
  return out;
}

// The Summary button opens the panel: its sections as shown (heading, header cells, rows), the
// elements inside it; then the notice banner's close button.
async function summary(page) {
  const out = {};
  await page.click("#summary-open");
  out.shown = await page.isVisible("#summary");
  out.sections = await page.evaluate(() =>
    Array.from(document.querySelectorAll("#summary-body table"), (table) => ({
      heading: table.previousElementSibling.textContent,
      columns: Array.from(table.querySelectorAll("th"), (th) => th.textContent),
      rows: Array.from(table.querySelectorAll("tbody tr"), (tr) =>
        Array.from(tr.children, (td) => td.textContent),
      ),
    })),
  );
  out.elements = await page.evaluate(() =>
    Array.from(document.querySelectorAll("#summary-body *"), (e) => e.tagName.toLowerCase()),
  );
  await page.click("#summary-close");
  out.closed = !(await page.isVisible("#summary"));
  if (await page.isVisible("#banner")) {
    await page.click("#banner-close");
    out.bannerDismissed = !(await page.isVisible("#banner"));
  }
  return out;
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack ? error.stack : error) + "\n");
  process.exit(1);
});
