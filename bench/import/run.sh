#!/usr/bin/env bash
# Runs the import benchmark on the shared benchmark file: reading alone, then each import mode,
# each in its own process (so that its peak memory is its own), and one whole command-line run
# per mode under GNU time. Usage: bench/import/run.sh [BUILD_DIR] [FILE.bib] [REPEAT]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
bib=${2:-../shared/data/bench.bib}
repeat=${3:-5}
if [ ! -x "$build/bench/import/import_phases" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZB_BUILD_BENCH=ON -DZB_BUILD_TESTS=OFF
  cmake --build "$build" -j "$(nproc)"
fi
echo "file: $bib ($(stat -c %s "$bib") bytes), medians of $repeat runs"
for mode in read "Publications" "Authors & Publications" "Authors"; do
  "$build/bench/import/import_phases" "$bib" "$mode" "$repeat" 2>&1 >/dev/null | tail -n 1
done
# Matching by full first names waits for every spelling; its cost against the initials.
for mode in "Authors & Publications" "Authors"; do
  "$build/bench/import/import_phases" "$bib" "$mode" "$repeat" full 2>&1 >/dev/null | tail -n 1
done
out=$(mktemp -d)
for mode in "Publications" "Authors & Publications" "Authors"; do
  /usr/bin/time -f "norvane import \"$mode\" -o .json: %e s, peak %M KiB" \
    "$build/bin/norvane" import BibTeX "file::filename=$bib" "Nodes to import=$mode" \
    -o "$out/graph.json" >/dev/null 2>"$out/err" || true
  tail -n 1 "$out/err"
done
rm -rf "$out"
