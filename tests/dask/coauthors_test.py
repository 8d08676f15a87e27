#!/usr/bin/env python3
"""The co-author network of shards on a Dask cluster equals the one-machine network.

    coauthors_test.py NORVANE MAKE_DBLP SCRIPT

Makes a small DBLP-shaped bibliography with MAKE_DBLP (each author written one way, since
tables know authors by their display names), cuts it into four shards at line-start "@", each
with the file's @string macros, imports the whole and each shard with
`--format tables`, runs SCRIPT on a local cluster of two workers over the shards, and compares
its links.csv with the whole file's, row by row: the same pairs, joint papers and years exactly,
and fractional weights to 12 significant digits (the import adds 1/(n-1) paper by paper, the
job count times 1/(n-1) per author count, so the last bit can differ). Exits 77 (skipped) with
a message when Dask is missing.
"""

import csv
import os
import subprocess
import sys
import tempfile


def shards(text, count):
    """Cuts at the line-start "@" nearest after each count-th of the text; every shard but the
    first gets the macros too."""
    macros = "".join(line for line in text.splitlines(keepends=True) if line.startswith("@string"))
    cuts = [0]
    for k in range(1, count):
        at = text.find("\n@", len(text) * k // count)
        cuts.append(len(text) if at < 0 else at + 1)
    cuts.append(len(text))
    return [("" if a == 0 else macros) + text[a:b] for a, b in zip(cuts, cuts[1:])]


def links(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    return {(r["src"], r["dst"]): (r["weight"], r["fractional"], r["first_year"], r["last_year"])
            for r in rows}, len(rows)


def same(a, b):
    if a is None or b is None:
        return a is b
    whole_a, fractional_a, *years_a = a
    whole_b, fractional_b, *years_b = b
    x, y = float(fractional_a), float(fractional_b)
    return whole_a == whole_b and years_a == years_b and abs(x - y) <= 1e-12 * max(x, y)


def tables(norvane, bib, out):
    r = subprocess.run([norvane, "import", "BibTeX", "file::filename=" + bib, "--format",
                        "tables", "-q", "-o", out], stderr=subprocess.PIPE, text=True)
    # 3: done, with reader warnings about the file.
    if r.returncode not in (0, 3):
        sys.exit(f"import of {bib} failed ({r.returncode}): {r.stderr[-2000:]}")


def main():
    norvane, make_dblp, script = sys.argv[1:4]
    try:
        import dask.dataframe  # noqa: F401
        import dask.distributed  # noqa: F401
    except ImportError as e:
        print(f"SKIPPED: Dask is missing ({e}); scripts/setup installs python3-dask, "
              "python3-distributed and python3-pandas", file=sys.stderr)
        return 77
    with tempfile.TemporaryDirectory(prefix="zbtest_dask_") as tmp:
        bib = os.path.join(tmp, "dblp.bib")
        subprocess.run([sys.executable, make_dblp, "--scale", "0.002", "-o", bib], check=True,
                       stderr=subprocess.DEVNULL)
        with open(bib, encoding="latin-1", newline="") as f:
            text = f.read()
        folders = []
        for k, piece in enumerate(shards(text, 4)):
            path = os.path.join(tmp, f"shard{k}.bib")
            with open(path, "w", encoding="latin-1", newline="") as f:
                f.write(piece)
            folders.append(os.path.join(tmp, f"shard{k}"))
            tables(norvane, path, folders[-1])
        tables(norvane, bib, os.path.join(tmp, "whole"))
        out = os.path.join(tmp, "dask-links.csv")
        subprocess.run([sys.executable, script, *folders, "--workers", "2", "-o", out],
                       check=True)
        expected, expected_rows = links(os.path.join(tmp, "whole", "links.csv"))
        got, got_rows = links(out)
        faults = [f"{pair}: one machine {expected.get(pair)}, Dask {got.get(pair)}"
                  for pair in sorted(set(expected) | set(got))
                  if not same(expected.get(pair), got.get(pair))]
        if expected_rows != len(expected):
            faults.append(f"the one-machine links.csv repeats {expected_rows - len(expected)} pairs")
        if faults:
            print(f"{len(faults)} of {len(expected)} links differ:", *faults[:20], sep="\n",
                  file=sys.stderr)
            return 1
        print(f"{len(expected)} links, the same on one machine and on Dask", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
