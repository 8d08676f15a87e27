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

python3 - "$ours" "$bt" "$file" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
ours, bt, path, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

def run(command):
    """Wall time and peak resident memory (MiB) of one whole process."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{command[0]} failed with status {status}")
    return elapsed, usage.ru_maxrss / 1024

results = {"ours": [], "btparse": []}
for _ in range(runs):
    results["ours"].append(run([ours, path]))
    results["btparse"].append(run([bt, path]))

size = os.path.getsize(path)
print(f"{path}: {size / 1e6:.1f} MB, {runs} runs each, alternating, whole process")
median = {}
for name, values in results.items():
    t = statistics.median(v[0] for v in values)
    peak = max(v[1] for v in values)
    median[name] = t
    print(f"  {name:8} median {t:.3f} s  {size / 1e6 / t:6.1f} MB/s  peak {peak:6.1f} MiB"
          f"  ({peak * 1048576 / size:.2f} x file)")
print(f"  time ratio ours / btparse: {median['ours'] / median['btparse']:.2f}")
PY
