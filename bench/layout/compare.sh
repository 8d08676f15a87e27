#!/usr/bin/env bash
# Lays out the benchmark graphs with our FM^3 driver on one thread and on every core, with
# igraph's Fruchterman-Reingold and with sfdp, in turns, and prints a table of median time, peak
# memory, threads and the quality measures of each.
#
# Usage: compare.sh BUILD_DIR [WORK_DIR] [--rounds R] [--only NAME,...] [--tools TOOL,...]
#   BUILD_DIR  a build tree configured with -DZB_BUILD_BENCH=ON (holds bench/layout/fm3_layout
#              and, with libigraph-dev, bench/layout/igraph_fr)
#   WORK_DIR   where graphs, positions and timings go (default: BUILD_DIR/bench/layout/work)
#   TOOL       fm3-1 (one thread), fm3 (every core), igraph, sfdp, base (the fm3_layout
#              named by FM3_BASELINE, e.g. a build of an older version); default: all but base
# Needs graphviz (sfdp), GNU time, python3-numpy and python3-scipy, and ../shared/bench.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
shared="${ZB_SHARED_BENCH:-$here/../../../shared/bench}"
[ $# -ge 1 ] || { sed -n '2,13p' "$0" >&2; exit 2; }
build="$(cd "$1" && pwd)"; shift
work="$build/bench/layout/work"
if [ $# -ge 1 ] && [ "${1#--}" = "$1" ]; then work="$1"; shift; fi
rounds=3
only="coauth_10k,coauth_100k,grid_100x100"
tools="fm3-1,fm3,igraph,sfdp"
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --tools) tools="$2"; shift 2 ;;
    *) echo "compare.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

driver="$build/bench/layout/fm3_layout"
igraph="$build/bench/layout/igraph_fr"
[ -x "$driver" ] || { echo "compare.sh: no driver at $driver (build with -DZB_BUILD_BENCH=ON)" >&2; exit 1; }
[ -d "$shared/layout" ] || { echo "compare.sh: no $shared/layout" >&2; exit 1; }
case ",$tools," in *,igraph,*) [ -x "$igraph" ] || { echo "compare.sh: no $igraph (libigraph-dev)" >&2; exit 1; } ;; esac
case ",$tools," in *,base,*) [ -x "${FM3_BASELINE:-}" ] || { echo "compare.sh: set FM3_BASELINE" >&2; exit 1; } ;; esac
py=/usr/bin/python3
cores="$(nproc)"
mkdir -p "$work"
for g in ${only//,/ }; do
  [ -f "$work/$g.edges" ] || "$py" "$shared/layout/gen_graphs.py" "$work" --only "$g" >/dev/null
done

# One timed run: appends "tool graph seconds kilobytes load" to the log.
timed() {
  local tool="$1" graph="$2"; shift 2
  local t load; t="$(mktemp)"
  load="$(cut -d' ' -f1 /proc/loadavg)"
  /usr/bin/time -f "%e %M" -o "$t" "$@" >/dev/null 2>&1
  echo "$tool $graph $(cat "$t") $load" >>"$work/times.log"
  rm -f "$t"
}

run() {
  local tool="$1" g="$2" out="$work/$2.$1.csv"
  case "$tool" in
    fm3-1) timed "$tool" "$g" "$driver" "$work/$g.edges" "$out" threads=1 ;;
    fm3) timed "$tool" "$g" "$driver" "$work/$g.edges" "$out" ;;
    base) timed "$tool" "$g" "$FM3_BASELINE" "$work/$g.edges" "$out" ;;
    igraph) timed "$tool" "$g" "$igraph" "$work/$g.edges" "$out" ;;
    sfdp)
      timed "$tool" "$g" sfdp -Goverlap=true -Tplain "$work/$g.dot" -o "$work/$g.plain"
      # sfdp's plain output: "node nID x y ..." lines.
      awk 'BEGIN { print "id,x,y" } $1 == "node" { sub(/^n/, "", $2); print $2 "," $3 "," $4 }' \
        "$work/$g.plain" >"$out" ;;
  esac
}

: >"$work/times.log"
IFS=, read -ra graphs <<<"$only"
IFS=, read -ra order <<<"$tools"
for g in "${graphs[@]}"; do
  for ((r = 1; r <= rounds; r++)); do
    # Rotate which tool goes first, so drift of the machine hits all alike.
    for ((i = 0; i < ${#order[@]}; i++)); do run "${order[(i + r) % ${#order[@]}]}" "$g"; done
  done
  for tool in "${order[@]}"; do
    "$py" "$shared/layout/metrics.py" "$work/$g.$tool.csv" "$work/$g.edges" --json \
      >"$work/$g.$tool.json"
  done
done

"$py" - "$work" "$cores" "$tools" "${graphs[@]}" <<'PY'
import json, statistics, sys
work, cores, tools, graphs = sys.argv[1], sys.argv[2], sys.argv[3].split(","), sys.argv[4:]
threads = {"fm3": cores}
runs = {}
for line in open(work + "/times.log"):
    tool, graph, sec, kb, load = line.split()
    runs.setdefault((tool, graph), []).append((float(sec), int(kb), float(load)))
def fmt(v, f="%.3f"):
    return "-" if v is None or v != v else f % v
print("| graph | tool | threads | time s (median) | peak MiB | load | stress | edge CV lcc | np |")
print("|---|---|---|---|---|---|---|---|---|")
for g in graphs:
    for tool in tools:
        m = json.load(open("%s/%s.%s.json" % (work, g, tool)))
        r = runs[(tool, g)]
        t = statistics.median(x[0] for x in r)
        mem = max(x[1] for x in r) / 1024
        load = statistics.median(x[2] for x in r)
        print("| %s | %s | %s | %.2f | %.0f | %.1f | %s | %s | %s |" % (
            g, tool, threads.get(tool, "1"), t, mem, load, fmt(m.get("stress")),
            fmt(m.get("edge_cv_lcc")), fmt(m.get("np"))))
PY
