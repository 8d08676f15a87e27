#!/usr/bin/env bash
# The whole job at DBLP's shape: generates bibliographies at the scales given (1.0 = DBLP's
# size) and times `import ... --coauthors --communities` on each, REPEAT times, reporting the
# median wall time, the peak resident memory and the machine's load before each run.
# Usage: run.sh BUILD_DIR [REPEAT] [SCALE...]   (default: 3 runs at 0.1 0.3 1.0)
# At 1.0 the file is about 3 GB and the generation takes minutes; WORK_DIR (default a fresh
# temporary folder) must hold it and the outputs.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [REPEAT] [SCALE...]}
repeat=${2:-3}
shift $(( $# >= 2 ? 2 : $# ))
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(0.1 0.3 1.0)
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK_DIR:-$(mktemp -d)}
norvane="$build/bin/norvane"
for s in "${scales[@]}"; do
  bib="$work/dblp-$s.bib"
  [ -f "$bib" ] || python3 "$here/make_dblp.py" --scale "$s" -o "$bib"
  walls=()
  for ((r = 0; r < repeat; r++)); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$norvane" import BibTeX "file::filename=$bib" \
      --coauthors --communities -q -o "$work/net-$s.graphml" >"$work/out.txt" 2>"$work/err.txt" || true
    read -r wall kib <"$work/time.txt"
    walls+=("$wall")
    echo "scale $s run $r: $wall s wall, $((kib / 1024)) MiB peak, load before $load"
  done
  median=$(printf '%s\n' "${walls[@]}" | sort -g | sed -n "$(( (repeat + 1) / 2 ))p")
  echo "scale $s: median $median s over $repeat runs ($(stat -c %s "$bib") bytes)"
  rm -f "$work/net-$s.graphml"
done
