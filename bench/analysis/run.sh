#!/usr/bin/env bash
# Runs the analysis benchmark: bench.bib beside its import, then generated bibliographies of
# 100,000, 300,000 and 1,000,000 authors, one process each, with every step and the exports.
# Usage: run.sh BUILD_DIR [WORK_DIR]   (BUILD_DIR configured with -DZB_BUILD_BENCH=ON)
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build/bench/analysis/analysis_bench"
cmake --build "$build" --target analysis_bench >/dev/null
"$bench" bib "$here/../../../shared/data/bench.bib" 3 2>/dev/null
for n in 100000 300000 1000000; do
  mkdir -p "$work/$n"
  "$bench" generated "$n" --layout --exports "$work/$n"
  rm -rf "${work:?}/$n"
done
