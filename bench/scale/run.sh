#!/usr/bin/env bash
# The whole job at DBLP's shape: generates bibliographies at the scales given (1.0 = DBLP's
# size) and times `import ... --coauthors --communities -o net.graphml` on each, REPEAT times,
# then once more with `-o map.html` too, reporting the median wall time, the peak resident
# memory, the load average before each run, and each step's share (NORVANE_TIMINGS) of the last.
# With PYTHON=1 the Python pipeline (python_pipeline.py) runs beside it on the same file.
# Usage: run.sh BUILD_DIR [REPEAT] [SCALE...]   (default: 3 runs at 0.1 0.3 1.0)
# At 1.0 the file is about 3 GB; WORK_DIR (default a fresh temporary folder) must hold it and
# the outputs. 0.0512 and 0.512 give 100,000 and 1,000,000 authors.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [REPEAT] [SCALE...]}
repeat=${2:-3}
shift $(( $# >= 2 ? 2 : $# ))
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(0.1 0.3 1.0)
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK_DIR:-$(mktemp -d)}
norvane="$build/bin/norvane"

# timed LABEL COMMAND...: one run, its wall time in $wall
timed() {
  local label=$1 load kib
  shift
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >"$work/out.txt" 2>"$work/err.txt" || true
  read -r wall kib <"$work/time.txt"
  echo "$label: $wall s wall, $((kib / 1024)) MiB peak, load before $load"
}

median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }

for s in "${scales[@]}"; do
  bib="$work/dblp-$s.bib"
  [ -f "$bib" ] || python3 "$here/make_dblp.py" --scale "$s" -o "$bib"
  job=("$norvane" import BibTeX "file::filename=$bib" --coauthors --communities -q)
  walls=()
  for ((r = 0; r < repeat; r++)); do
    timed "scale $s run $r" env NORVANE_TIMINGS=1 "${job[@]}" -o "$work/net-$s.graphml"
    walls+=("$wall")
  done
  echo "scale $s: median $(median "${walls[@]}") s over $repeat runs ($(stat -c %s "$bib") bytes)"
  sed 's/^/  /' "$work/err.txt"
  timed "scale $s with the map" "${job[@]}" -o "$work/net-$s.graphml" -o "$work/map-$s.html"
  rm -f "$work/net-$s.graphml" "$work/map-$s.html"
  if [ "${PYTHON:-0}" = 1 ]; then
    walls=()
    for ((r = 0; r < repeat; r++)); do
      timed "scale $s Python run $r" /usr/bin/python3 "$here/python_pipeline.py" "$bib" \
        "$work/py-$s.graphml"
      walls+=("$wall")
    done
    echo "scale $s Python: median $(median "${walls[@]}") s; $(cat "$work/err.txt")"
    rm -f "$work/py-$s.graphml"
  fi
done
