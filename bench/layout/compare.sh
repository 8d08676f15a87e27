#!/usr/bin/env bash
# Lays out the benchmark graphs with our FM^3 driver and with sfdp, alternating in one run, and
# prints a table of median time, peak memory and the quality measures of both.
#
# Usage: compare.sh BUILD_DIR [WORK_DIR] [--rounds R] [--only NAME,...]
#   BUILD_DIR  a build tree configured with -DZB_BUILD_BENCH=ON (holds bench/layout/fm3_layout)
#   WORK_DIR   where graphs, positions and timings go (default: BUILD_DIR/bench/layout/work)
# Needs graphviz (sfdp), GNU time, python3-numpy and python3-scipy, and ../shared/bench.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
shared="${ZB_SHARED_BENCH:-$here/../../../shared/bench}"
[ $# -ge 1 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
build="$(cd "$1" && pwd)"; shift
work="$build/bench/layout/work"
if [ $# -ge 1 ] && [ "${1#--}" = "$1" ]; then work="$1"; shift; fi
rounds=3
only="coauth_1k,coauth_10k,grid_100x100,tree_6_5,tree_rand_10k,rand_10k"
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    *) echo "compare.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

driver="$build/bench/layout/fm3_layout"
[ -x "$driver" ] || { echo "compare.sh: no driver at $driver (build with -DZB_BUILD_BENCH=ON)" >&2; exit 1; }
[ -d "$shared/layout" ] || { echo "compare.sh: no $shared/layout" >&2; exit 1; }
py=/usr/bin/python3
mkdir -p "$work"
"$py" "$shared/layout/gen_graphs.py" "$work" --only "$only" >/dev/null

# One timed run: appends "tool graph seconds kilobytes" to the log.
timed() {
  local tool="$1" graph="$2"; shift 2
  local t; t="$(mktemp)"
  /usr/bin/time -f "%e %M" -o "$t" "$@" >/dev/null 2>&1
  echo "$tool $graph $(cat "$t")" >>"$work/times.log"
  rm -f "$t"
}

: >"$work/times.log"
IFS=, read -ra graphs <<<"$only"
for g in "${graphs[@]}"; do
  for ((r = 1; r <= rounds; r++)); do
    # Alternate which tool goes first, so drift of the machine hits both alike.
    if ((r % 2)); then order="fm3 sfdp"; else order="sfdp fm3"; fi
    for tool in $order; do
      if [ "$tool" = fm3 ]; then
        timed fm3 "$g" "$driver" "$work/$g.edges" "$work/$g.fm3.csv"
      else
        timed sfdp "$g" sfdp -Goverlap=true -Tplain "$work/$g.dot" -o "$work/$g.plain"
      fi
    done
  done
  # sfdp's plain output: "node nID x y ..." lines.
  awk 'BEGIN { print "id,x,y" } $1 == "node" { sub(/^n/, "", $2); print $2 "," $3 "," $4 }' \
    "$work/$g.plain" >"$work/$g.sfdp.csv"
  for tool in fm3 sfdp; do
    "$py" "$shared/layout/metrics.py" "$work/$g.$tool.csv" "$work/$g.edges" --json \
      >"$work/$g.$tool.json"
  done
done

"$py" - "$work" "${graphs[@]}" <<'PY'
import json, statistics, sys
work, graphs = sys.argv[1], sys.argv[2:]
runs = {}
for line in open(work + "/times.log"):
    tool, graph, sec, kb = line.split()
    runs.setdefault((tool, graph), []).append((float(sec), int(kb)))
def fmt(v, f="%.3f"):
    return "-" if v is None or v != v else f % v
print("| graph | tool | time s (median) | peak MiB | stress | edge CV lcc | np | crossings/edge |")
print("|---|---|---|---|---|---|---|---|")
for g in graphs:
    row = {}
    for tool in ("fm3", "sfdp"):
        m = json.load(open("%s/%s.%s.json" % (work, g, tool)))
        r = runs[(tool, g)]
        t = statistics.median(x[0] for x in r)
        mem = max(x[1] for x in r) / 1024
        row[tool] = (t, m)
        print("| %s | %s | %.2f | %.0f | %s | %s | %s | %s |" % (
            g, tool, t, mem, fmt(m.get("stress")), fmt(m.get("edge_cv_lcc")), fmt(m.get("np")),
            fmt(m.get("cross_per_edge"), "%.3f")))
    (tf, mf), (ts, ms) = row["fm3"], row["sfdp"]
    def ratio(k):
        a, b = mf.get(k), ms.get(k)
        return "-" if not a or not b else "%.2f" % (a / b)
    print("| %s | fm3/sfdp | %.2f | | %s | %s | %s | %s |" % (
        g, tf / ts if ts else float("nan"), ratio("stress"), ratio("edge_cv_lcc"), ratio("np"),
        ratio("cross_per_edge")))
PY
