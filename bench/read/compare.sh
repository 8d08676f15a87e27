#!/usr/bin/env bash
# Times the whole read_bench process (File::readFromFile) against btparse's bt_count on the same
# file, alternating the two, and prints medians, the time ratio and peak memory.
#   bench/read/compare.sh [FILE.bib]     (RUNS=11 by default; BUILD=build-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
shared=${ZB_SHARED:-$root/../shared}
file=${1:-$shared/data/bench.bib}
runs=${RUNS:-11}
build=${BUILD:-$root/build-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCH=ON \
  >/dev/null
cmake --build "$build" --target read_bench -j "$(nproc)" >/dev/null
ours="$build/bench/read/read_bench"
bt="$build/btparse/bt_count"
[ -x "$bt" ] || sh "$shared/bench/btparse/build.sh" "$build/btparse" >/dev/null

log=$(mktemp)
trap 'rm -f "$log"' EXIT
for _ in $(seq "$runs"); do
  /usr/bin/time -a -o "$log" -f "ours %e %M" "$ours" "$file" >/dev/null 2>&1
  /usr/bin/time -a -o "$log" -f "btparse %e %M" "$bt" "$file" >/dev/null 2>&1
done

python3 - "$log" "$file" <<'PY'
import os, statistics, sys
log, path = sys.argv[1], sys.argv[2]
runs = {"ours": [], "btparse": []}
for line in open(log):
    parts = line.split()
    if len(parts) == 3 and parts[0] in runs:
        runs[parts[0]].append((float(parts[1]), int(parts[2])))
size = os.path.getsize(path)
print(f"{path}: {size / 1e6:.1f} MB, {len(runs['ours'])} runs each, alternating")
med = {}
for name, values in runs.items():
    t = statistics.median(v[0] for v in values)
    peak = max(v[1] for v in values) / 1024
    med[name] = t
    print(f"  {name:8} median {t:.3f} s  {size / 1e6 / t:6.1f} MB/s  peak {peak:6.1f} MiB"
          f"  ({peak * 1048576 / size:.2f} x file)")
print(f"  time ratio ours / btparse: {med['ours'] / med['btparse']:.2f}")
PY
