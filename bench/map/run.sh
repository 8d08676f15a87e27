#!/usr/bin/env bash
# The HTML map's benchmark: for bench.bib's co-author network and a generated network of
# 100,000 authors, the time to write the page, its size, and in headless Chromium the time to
# its first frame and the times of hovering large nodes, of searches and of dragging the map.
#
# Usage: run.sh BUILD_DIR [WORK_DIR]
#   BUILD_DIR  a build tree configured with -DZB_BUILD_BENCH=ON (bin/norvane, bench/map/map_write)
#   WORK_DIR   where the graphs and pages go (default: BUILD_DIR/bench/map/work)
# Needs chromium, the map's npm packages (configure installs them in BUILD_DIR/norvane/map-npm)
# and ../shared/data/bench.bib.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
data="${ZB_SHARED_DATA:-$here/../../../shared/data}"
[ $# -ge 1 ] || { sed -n '2,10p' "$0" >&2; exit 2; }
build="$(cd "$1" && pwd)"
work="${2:-$build/bench/map/work}"
mkdir -p "$work"
writer="$build/bench/map/map_write"
[ -x "$writer" ] || { echo "run.sh: no $writer (build with -DZB_BUILD_BENCH=ON)" >&2; exit 1; }
browser="$here/../../tests/norvane/io/map_browser.mjs"

"$build/bin/norvane" import BibTeX "file::filename=$data/bench.bib" --coauthors --communities \
  -o "$work/bench-network.json" >/dev/null 2>&1 || [ $? -eq 3 ]

report() {
  local name="$1" search="$2" written="$3"
  local opened
  opened="$(node "$browser" --npm "$build/norvane/map-npm" "$work/$name.html" --search "$search" --timings)"
  python3 - "$name" "$written" "$opened" <<'PY'
import json, statistics, sys
name, written, opened = sys.argv[1], json.loads(sys.argv[2]), json.loads(sys.argv[3])
t = opened["timings"]
print(f"{name}: {written['nodes']:,} nodes, {written['edges']:,} edges; "
      f"write {written['writeMs']:.0f} ms, {written['bytes'] / 1e6:.1f} MB; "
      f"first frame {opened['firstRenderMs']:.0f} ms (script done at {opened['steps']['drawn']:.0f} ms); "
      f"hover median {statistics.median(t['hoverMs']):.0f} ms (max {max(t['hoverMs']):.0f}, "
      f"{t['hovered']} of {len(t['hoverMs'])} nodes hit); "
      f"search median {statistics.median(t['searchMs']):.0f} ms (max {max(t['searchMs']):.0f}); "
      f"pan median {statistics.median(t['panMs']):.0f} ms (max {max(t['panMs']):.0f}); "
      f"requests {len(opened['requests'])}, panel \"{opened['panelTitle']}\"")
PY
}

report bench-network "knuth" "$("$writer" "$work/bench-network.json" "$work/bench-network.html")"
report generated-100k "ka" "$("$writer" --generate 100000 "$work/generated-100k.html")"
