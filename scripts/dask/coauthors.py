#!/usr/bin/env python3
"""The weighted co-author network of many shards of a bibliography, on a Dask cluster.

    norvane import BibTeX file::filename=shard1.bib --format tables -o shard1/   (one per shard,
        on as many machines as there are)
    python3 scripts/dask/coauthors.py shard1/ shard2/ ... -o links.csv
        [--scheduler tcp://HOST:8786 | --workers N]

Reads the authorships.csv of every shard folder (or the files named) and joins them with
themselves on the publication id: each pair of distinct authors of a publication is one joint
paper. Writes links.csv as the import writes it for one machine: src,dst,weight,fractional,
first_year,last_year, src < dst, sorted; weight counts the joint papers, fractional adds
1/(n-1) for each of n authors, and the years are those of the papers with a year (0 if none).
Without --scheduler it starts a local cluster of --workers processes.
"""

import argparse
import os
import sys


def authorship_files(paths):
    files = []
    for p in paths:
        files.append(os.path.join(p, "authorships.csv") if os.path.isdir(p) else p)
    for f in files:
        if not os.path.isfile(f):
            sys.exit(f"coauthors.py: {f}: no such file")
    return files


def network(files, partitions=None):
    """The links as a Dask dataframe, before it is sorted and written."""
    import dask.dataframe as dd

    links = dd.read_csv(files, dtype={"src": "int64", "dst": "int64", "position": "int64",
                                      "year": "int64"}, blocksize="64MB")
    # An author listed twice on a paper is one author of it.
    links = links[["src", "dst", "year"]].drop_duplicates(subset=["src", "dst"])
    if partitions:
        links = links.repartition(npartitions=partitions)
    counts = links.groupby("src").dst.count().rename("n").reset_index()
    links = links.merge(counts, on="src")
    links = links[links.n > 1]
    pairs = links.merge(links[["src", "dst"]], on="src", suffixes=("", "_other"))
    pairs = pairs[pairs.dst < pairs.dst_other]
    pairs = pairs.assign(share=1.0 / (pairs.n - 1),
                         dated=pairs.year.where(pairs.year > 0))
    # Shares summed per author count first, count times share, so that equal shares add
    # up exactly as the one-machine network adds them.
    by_count = pairs.groupby(["dst", "dst_other", "n"]).agg(
        papers=("src", "count"), share=("share", "first"), first=("dated", "min"),
        last=("dated", "max")).reset_index()
    return by_count


def finish(by_count):
    """The per-count rows (a pandas frame) folded into one row per pair, sorted."""
    by_count = by_count.sort_values(["dst", "dst_other", "n"])
    by_count["fractional"] = by_count.papers * by_count.share
    g = by_count.groupby(["dst", "dst_other"], sort=True)
    out = g.agg(weight=("papers", "sum"), fractional=("fractional", "sum"),
                first_year=("first", "min"), last_year=("last", "max")).reset_index()
    out = out.rename(columns={"dst": "src", "dst_other": "dst"})
    out["first_year"] = out.first_year.fillna(0).astype("int64")
    out["last_year"] = out.last_year.fillna(0).astype("int64")
    return out


def number(x):
    """The shortest text that reads back as x, without ".0" on whole numbers, as the import
    writes numbers."""
    text = repr(float(x))
    return text[:-2] if text.endswith(".0") else text


def write(out, path):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("src,dst,weight,fractional,first_year,last_year\n")
        for row in out.itertuples(index=False):
            f.write(f"{row.src},{row.dst},{row.weight},{number(row.fractional)},"
                    f"{row.first_year},{row.last_year}\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("shards", nargs="+", help="shard folders of `--format tables`, or files")
    ap.add_argument("-o", "--output", required=True)
    ap.add_argument("--scheduler", help="address of a running Dask scheduler")
    ap.add_argument("--workers", type=int, default=2, help="local workers (default 2)")
    args = ap.parse_args()
    try:
        from dask.distributed import Client, LocalCluster
    except ImportError:
        sys.exit("coauthors.py: Dask is missing (Debian: python3-dask python3-distributed)")
    files = authorship_files(args.shards)
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1,
                               processes=True, dashboard_address=None)
        client = Client(cluster)
    with client:
        out = finish(network(files).compute())
    write(out, args.output)
    print(f"{args.output}: {len(out)} links", file=sys.stderr)


if __name__ == "__main__":
    main()
