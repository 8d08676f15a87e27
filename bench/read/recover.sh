#!/usr/bin/env bash
# The read that goes on after errors against the plain read: side by side on a file without
# errors (bench.bib), then alone on hostile files of about 10 MB (time and peak memory each).
#   bench/read/recover.sh [FILE.bib]     (RUNS=11 by default; BUILD=build-bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
shared=${ZB_SHARED:-$root/../shared}
file=${1:-$shared/data/bench.bib}
runs=${RUNS:-11}
build=${BUILD:-$root/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCH=ON \
  >/dev/null
cmake --build "$build" --target read_bench -j 4 >/dev/null
bench="$build/bench/read/read_bench"

echo "== $file: --recover (A) against the plain read (B)"
farm-bench -n "$runs" --timeout 600 --vs "$bench $file" -- "$bench" --recover "$file"

python3 - "$work" <<'PY'
import os, random, sys
work = sys.argv[1]
size = 10 * 1000 * 1000
def write(name, line_of):
    with open(os.path.join(work, name), "wb") as out:
        n = written = 0
        while written < size:
            line = line_of(n)
            out.write(line)
            written += len(line)
            n += 1
# A missing comma on every line: each error is found on its own line.
write("comma.bib", lambda n: b"@misc{k%d, title = {Entry %d} year = 2001}\n" % (n, n))
# A byte outside the vocabulary between commands, after the entry on every line.
write("stray.bib", lambda n: b"@misc{k%d, title = {Entry %d}} \x01\n" % (n, n))
# A brace opened on every line and never closed: each read runs on over the next lines until
# the nesting limit (1000 levels) stops it, so every line is read about 1000 times.
write("unclosed.bib", lambda n: b"@misc{k%d, title = {\n" % n)
rng = random.Random(20261221)
with open(os.path.join(work, "random.bib"), "wb") as out:
    out.write(bytes(rng.getrandbits(8) for _ in range(size)))
PY

for hostile in comma stray unclosed random; do
  f="$work/$hostile.bib"
  /usr/bin/time -v "$bench" --recover "$f" 2>"$work/time.txt" | sed "s|$work/||"
  grep -E "Elapsed|Maximum resident" "$work/time.txt" | sed 's/^\s*/    /'
done
