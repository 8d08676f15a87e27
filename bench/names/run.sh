#!/bin/sh
# Names per second of AuthorList::readFrom next to btparse's splitter, in the same run.
#   bench/names/run.sh BUILD_DIR   (a build configured with -DZB_BUILD_BENCH=ON)
set -e
BUILD=${1:?usage: run.sh BUILD_DIR}
HERE=$(cd "$(dirname "$0")" && pwd)
SHARED=$(cd "$HERE/../../.." && pwd)/shared
BIB="$SHARED/data/bench.bib"
BT="$BUILD/btparse"
RUNS=${RUNS:-30}

cmake --build "$BUILD" --target names_bench >/dev/null
[ -x "$BT/bt_count" ] || sh "$SHARED/bench/btparse/build.sh" "$BT" >/dev/null

# btparse's cost is the time of bt_count -a (which also splits the names) minus bt_count.
hyperfine -N -w 3 -r "$RUNS" --export-json "$BUILD/btparse.json" \
  "$BT/bt_count $BIB" "$BT/bt_count -a $BIB" >/dev/null
names=$("$BT/bt_count" -a "$BIB" 2>/dev/null | sed -n 's/.*names=\([0-9]*\).*/\1/p')
# btparse's splitter alone on our field texts, for a figure without process noise.
cc -O2 -o "$BT/bt_split" "$HERE/bt_split.c" -lbtparse
"$BT/bt_split" "$BUILD/bench/names/bench-fields.bin" 2>/dev/null >"$BUILD/bt_split.json"
"$BUILD/bench/names/names_bench" --benchmark_filter=AuthorList --benchmark_repetitions=9 --benchmark_min_time=1 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$BUILD/names.json"

python3 - "$BUILD/btparse.json" "$BUILD/names.json" "$names" "$BUILD/bt_split.json" <<'PY'
import json, sys
bt = json.load(open(sys.argv[1]))["results"]
ours = json.load(open(sys.argv[2]))["benchmarks"]
names = int(sys.argv[3])
direct = json.load(open(sys.argv[4]))
# The splitting is a few milliseconds of a process that takes about 200: the fastest runs are
# the least disturbed, and a difference within the noise says nothing.
plain, split = (min(r["times"]) for r in bt)
cost = split - plain
bt_text = (f"{names / cost / 1e6:.2f} M names/s" if cost > 0.0005
           else "not measurable (difference within the noise)")
med = next(b for b in ours if b.get("aggregate_name") == "median")
our_rate = med["names_per_s"]
print(f"btparse: {names} names, fastest run {plain*1e3:.1f} ms without and {split*1e3:.1f} ms "
      f"with splitting: {bt_text}")
print(f"AuthorList::readFrom: {med['names']:.0f} names in {med['real_time']:.1f} ms (median): "
      f"{our_rate/1e6:.2f} M names/s")
direct_rate = direct["names"] / direct["seconds"]
print(f"btparse splitter alone on the same field texts: {direct['names']} names in "
      f"{direct['seconds']*1e3:.1f} ms (median of 21): {direct_rate/1e6:.2f} M names/s")
ratio = f"{our_rate * cost / names:.2f}" if cost > 0.0005 else "n/a"
print(f"ratio to bt_count -a minus bt_count: {ratio}; to the splitter alone: "
      f"{our_rate/direct_rate:.2f}")
PY
