#!/usr/bin/env bash
# The read on one thread and on every core (File::readFromFile with threads 1 and N) against
# btparse's bt_count on the same file, side by side: the three run in turn, each run a whole
# process, and the medians, the ratios to btparse, peak memory (the most of any run, and the
# median) and the machine's load are printed.
#   bench/read/parallel.sh [FILE.bib]     (RUNS=11, THREADS=15 by default; BUILD=build-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
shared=${ZB_SHARED:-$root/../shared}
file=${1:-$shared/data/bench.bib}
runs=${RUNS:-11}
threads=${THREADS:-15}
build=${BUILD:-$root/build-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCH=ON \
  >/dev/null
cmake --build "$build" --target read_bench -j 4 >/dev/null
ours="$build/bench/read/read_bench"
bt="$build/btparse/bt_count"
[ -x "$bt" ] || sh "$shared/bench/btparse/build.sh" "$build/btparse" >/dev/null

python3 - "$ours" "$bt" "$file" "$runs" "$threads" <<'PY'
import os, statistics, subprocess, sys, time
ours, bt, path, runs, threads = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]

def run(command):
    """Wall time and peak resident memory (MiB) of one whole process."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{command[0]} failed with status {status}")
    return elapsed, usage.ru_maxrss / 1024

def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])

commands = {
    "1 thread": [ours, "--threads", "1", path],
    f"{threads} threads": [ours, "--threads", threads, path],
    "btparse": [bt, path],
}
results = {name: [] for name in commands}
loads = [load()]
for _ in range(runs):
    for name, command in commands.items():
        results[name].append(run(command))
    loads.append(load())

size = os.path.getsize(path)
print(f"{path}: {size / 1e6:.1f} MB, {runs} runs each, in turn, whole process; "
      f"{os.cpu_count()} cores, load (1 min) median {statistics.median(loads):.1f}, "
      f"{min(loads):.1f} to {max(loads):.1f}")
median = {}
for name, values in results.items():
    t = statistics.median(v[0] for v in values)
    peak = max(v[1] for v in values)
    typical = statistics.median(v[1] for v in values)
    median[name] = t
    print(f"  {name:11} median {t:.3f} s (min {min(v[0] for v in values):.3f})"
          f"  {size / 1e6 / t:6.1f} MB/s  peak {peak:6.1f} MiB ({peak * 1048576 / size:.2f} x file;"
          f" median {typical * 1048576 / size:.2f})")
for name in commands:
    if name != "btparse":
        print(f"  time ratio {name} / btparse: {median[name] / median['btparse']:.2f}")
PY
