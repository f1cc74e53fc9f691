#!/usr/bin/python3
"""Lists the enclosing directory URLs of every URL in a set of text files on
a Dask cluster, one output file per input file.

    examples/dask_parents.py [--scheduler ADDRESS | --workers N] INPUT... OUTPUT_DIR

Each input file is one partition of a dask.bag and becomes OUTPUT_DIR/<its
file name>, byte for byte what `urlkit parents < INPUT` writes: one URL per
line (LF, CRLF or a CR alone; a last line without one counts), blanks up to
U+0020 trimmed, the listings of consecutive lines separated by an empty
line. A line that is not UTF-8 is reported on stderr with its place, gives
an empty listing, and makes the exit status 1; the other lines still run.
A last line on stderr counts the URLs and the seconds.

Without --scheduler a cluster of N local worker processes (default: one
per CPU) is started on 127.0.0.1 for the run. With --scheduler the inputs
and OUTPUT_DIR must be paths that every worker can reach (a shared file
system, or any URL that fsspec opens, such as s3://...), and every worker
needs python3, python3-distributed and the urllist package installed.
"""
import argparse
import os
import posixpath
import re
import sys
import time

# What errors="surrogateescape" makes of bytes that are not UTF-8, and
# nothing else: valid UTF-8 never decodes to a lone surrogate.
NOT_UTF8 = re.compile("[\udc80-\udcff]")


def list_file(job):
    """Lists one input file into its output file (runs on a worker).

    Streams: memory follows the longest line, not the file. Returns the
    number of input lines and the error messages."""
    import fsspec
    import urllist

    source, target = job
    lines, errors, chunk = 0, [], []
    # newline=None: LF, CRLF and CR all end a line, as in urlkit.
    with fsspec.open(source, "rt", encoding="utf-8", errors="surrogateescape", newline=None) as inp, \
            fsspec.open(target, "wt", encoding="utf-8", newline="\n") as out:
        for line in inp:
            if lines:
                chunk.append("\n")
            lines += 1
            if not line.isascii() and NOT_UTF8.search(line):
                raw = line.rstrip("\n").encode("utf-8", "surrogateescape")
                try:
                    raw.decode("utf-8")
                except UnicodeDecodeError as e:
                    errors.append(f"{source}: line {lines}: invalid UTF-8 at byte {e.start + 1}")
                continue
            parents = urllist.parents(line)  # trims the line end with the blanks
            if parents:
                chunk.append("\n".join(parents))
                chunk.append("\n")
            if len(chunk) >= 4096:
                out.write("".join(chunk))
                chunk.clear()
        out.write("".join(chunk))
    return lines, errors


def output_paths(inputs, output_dir):
    """output_dir/<file name> for each input. Raises ValueError when two
    inputs share a file name."""
    names = [posixpath.basename(p.rstrip("/")) for p in inputs]
    if len(set(names)) != len(names):
        raise ValueError("two inputs have the same file name; their outputs would collide")
    return [posixpath.join(output_dir, name) for name in names]


def list_files(client, inputs, output_dir):
    """Lists every input into output_dir on the cluster of client, each
    input file one partition.

    Returns the number of URLs (input lines) and the error messages, in
    input order. Raises ValueError as output_paths."""
    import dask.bag

    jobs = list(zip(inputs, output_paths(inputs, output_dir)))
    bag = dask.bag.from_sequence(jobs, npartitions=len(jobs))
    results = bag.map(list_file).compute(scheduler=client)
    return sum(n for n, _ in results), [e for _, errors in results for e in errors]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("inputs", nargs="+", metavar="INPUT", help="text files of URLs, one per line")
    parser.add_argument("output_dir", metavar="OUTPUT_DIR", help="where the listings go (created)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="a running scheduler, e.g. tcp://10.0.0.5:8786 (default: a local cluster)")
    where.add_argument("--workers", type=int, default=os.cpu_count() or 1, metavar="N",
                       help="worker processes of the local cluster (default: one per CPU)")
    args = parser.parse_args(argv)
    try:
        output_paths(args.inputs, args.output_dir)
    except ValueError as e:
        parser.error(str(e))

    from distributed import Client, LocalCluster

    import fsspec
    fsspec.core.url_to_fs(args.output_dir)[0].makedirs(args.output_dir, exist_ok=True)
    start = time.perf_counter()
    if args.scheduler:
        with Client(args.scheduler) as client:
            urls, errors = list_files(client, args.inputs, args.output_dir)
    else:
        with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                          host="127.0.0.1", dashboard_address=None) as cluster, Client(cluster) as client:
            urls, errors = list_files(client, args.inputs, args.output_dir)
    for message in errors:
        print(f"dask_parents: error: {message}", file=sys.stderr)
    print(f"dask_parents: {urls} URLs of {len(args.inputs)} files in {time.perf_counter() - start:.2f} s",
          file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
