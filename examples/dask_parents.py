#!/usr/bin/python3
"""Lists the enclosing directory URLs of every URL in a set of text files on
a Dask cluster, one output file per input file.

    examples/dask_parents.py [--scheduler ADDRESS | --workers N] [--blocksize BYTES] INPUT... OUTPUT_DIR

Each input is read in byte ranges of about BYTES, each a task of its own,
so that one large file spreads over every worker; a block holds the lines
that start in its range, so no line is split or read twice. OUTPUT_DIR/<the
input's file name> is byte for byte what `urlkit parents < INPUT` writes:
one URL per line (LF, CRLF or a CR alone; a last line without one counts),
blanks up to U+0020 trimmed, the listings of consecutive lines separated by
an empty line. A line that is not UTF-8 is reported on stderr with its file
and line, gives an empty listing, and makes the exit status 1; the other
lines still run. A last line on stderr counts the URLs and the seconds.

The workers write each block's listing to a part file in OUTPUT_DIR; the
client appends the parts to their output file in order as they come and
removes them, with a few blocks per worker in flight: memory on both sides
follows the block size (and the longest line), not the file, and the
listings never pass through the scheduler. The default block size gives
every worker about four blocks of the whole input, at least 1 MiB and at
most 16 MiB each.

Without --scheduler, a cluster of N local worker processes (default: one
per CPU) is started on 127.0.0.1 for the run. On a real cluster, start a
scheduler and the workers, and give its address:

    dask scheduler                       # on one machine; prints tcp://10.0.0.5:8786
    dask worker tcp://10.0.0.5:8786      # on every worker machine
    examples/dask_parents.py --scheduler tcp://10.0.0.5:8786 /shared/crawl/*.txt listings/

Every worker needs python3, python3-distributed and the urllist package
(pip install of this project, or the .deb), and must reach the inputs and
OUTPUT_DIR at the same paths as the client: a shared file system, or URLs
that fsspec opens (s3://... with its own package).
"""
import argparse
import collections
import os
import posixpath
import re
import shutil
import sys
import time
import uuid

# What errors="surrogateescape" makes of bytes that are not UTF-8, and
# nothing else: valid UTF-8 never decodes to a lone surrogate.
NOT_UTF8 = re.compile("[\udc80-\udcff]")
MIN_BLOCK, MAX_BLOCK = 1 << 20, 16 << 20
SCAN = 1 << 16  # read at a time while looking for the end of a line


def record_start(f, offset, size):
    """The first offset at or after offset where a line of the open binary
    file f (size bytes) starts, or size. A line starts after LF, after a
    CR that no LF follows, and after the LF of a CRLF."""
    if offset <= 0:
        return 0
    if offset >= size:
        return size
    at = offset - 1  # the byte before tells whether a line starts at offset
    f.seek(at)
    while at < size:
        data = f.read(SCAN)
        if not data:
            break
        ends = [i for i in (data.find(b"\n"), data.find(b"\r")) if i >= 0]
        if not ends:
            at += len(data)
            continue
        end = at + min(ends)
        if data[min(ends)] == 0x0A:
            return end + 1
        # A CR: the line starts after it, or after the LF that completes it.
        f.seek(end + 1)
        return end + 2 if f.read(1) == b"\n" else end + 1
    return size


def read_block(f, start, stop, size):
    """The bytes of the lines of f that start in [start, stop)."""
    first, last = record_start(f, start, size), record_start(f, stop, size)
    if last <= first:
        return b""  # inside a line that started before
    f.seek(first)
    return f.read(last - first)


def list_lines(data, file_start=False):
    """The listings of the lines of data, whole lines as read_block gives
    them, joined as urlkit writes them; the number of lines; and for each
    line that is not UTF-8, its index in data and the 1-based byte of the
    first ill-formed sequence in it. With file_start, data begins the file,
    and a UTF-8 byte-order mark there is no text, as urlkit reads it; one
    anywhere else stays."""
    import urllist

    if file_start and data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]

    if not data:
        return b"", 0, []
    try:
        text, bad = data.decode("utf-8"), False
    except UnicodeDecodeError:
        text, bad = data.decode("utf-8", "surrogateescape"), True
    if "\r" in text:
        text = text.replace("\r\n", "\n").replace("\r", "\n")
    lines = text.split("\n")
    if text.endswith("\n"):
        lines.pop()  # what follows the last line end is no line
    errors = []
    if bad:
        for i, line in enumerate(lines):
            if NOT_UTF8.search(line):
                try:
                    line.encode("utf-8", "surrogateescape").decode("utf-8")
                except UnicodeDecodeError as e:
                    errors.append((i, e.start + 1))
                lines[i] = ""
    parents = urllist.parents  # trims the blanks itself
    listing = "\n".join(["\n".join(p) + "\n" if p else "" for p in map(parents, lines)])
    return listing.encode("utf-8"), len(lines), errors


def list_block(source, start, stop, size, part):
    """Lists one block of source into the file part (runs on a worker).
    Returns the number of lines and the errors, as list_lines; no part is
    written for a block without lines."""
    import fsspec

    with fsspec.open(source, "rb") as f:
        listing, count, errors = list_lines(read_block(f, start, stop, size), file_start=start == 0)
    if count:
        with fsspec.open(part, "wb") as out:
            out.write(listing)
    return count, errors


def output_paths(inputs, output_dir):
    """output_dir/<file name> for each input. Raises ValueError when two
    inputs share a file name."""
    names = [posixpath.basename(p.rstrip("/")) for p in inputs]
    if len(set(names)) != len(names):
        raise ValueError("two inputs have the same file name; their outputs would collide")
    return [posixpath.join(output_dir, name) for name in names]


def resolved(path):
    """The file system of path, and path as a URL that means the same file
    on every worker (a local path made absolute)."""
    import fsspec

    fs, inner = fsspec.core.url_to_fs(path)
    return fs, fs.unstrip_protocol(inner)


def default_blocksize(total, workers):
    return max(MIN_BLOCK, min(MAX_BLOCK, -(-total // (4 * max(workers, 1)))))


def list_files(client, inputs, output_dir, blocksize=None):
    """Lists every input into output_dir on the cluster of client, in
    blocks of blocksize bytes (default: default_blocksize).

    The workers write each block's listing into a part file in a folder of
    its own in output_dir, and this process appends the parts to their
    output in order and removes them: the listings never pass through the
    client or the scheduler, and at most a few parts per worker wait on
    disk. Returns the number of URLs (input lines) and the error messages,
    in input order. Raises ValueError as output_paths, OSError when an
    input cannot be read or an output written."""
    jobs = list(zip(inputs, output_paths(inputs, output_dir)))
    sources = [resolved(source) for source, _ in jobs]
    sizes = [fs.size(url) for fs, url in sources]
    threads = sum(client.nthreads().values())
    blocksize = blocksize or default_blocksize(sum(sizes), threads)
    out_fs, parts = resolved(posixpath.join(output_dir, f".dask_parents-{uuid.uuid4().hex}"))
    out_fs.makedirs(parts)
    blocks = ((url, start, min(start + blocksize, size), size, f"{parts}/{k}-{start}")
              for k, ((_, url), size) in enumerate(zip(sources, sizes)) for start in range(0, size, blocksize))
    pending = collections.deque()
    window = 4 * max(threads, 1)  # enough that no worker waits for the client

    def next_result():
        while len(pending) < window:
            block = next(blocks, None)
            if block is None:
                break
            pending.append((client.submit(list_block, *block, pure=False), block[-1]))
        future, part = pending.popleft()
        count, errors = future.result()
        future.release()
        return count, errors, part

    urls, errors = 0, []
    try:
        for (source, target), size in zip(jobs, sizes):
            line, written = 0, False
            with out_fs.open(target, "wb") as out:
                for _ in range(0, size, blocksize):
                    count, bad, part = next_result()
                    if count == 0:
                        continue
                    if written:
                        out.write(b"\n")  # between the last line of a block and the first of the next
                    with out_fs.open(part, "rb") as listing:
                        shutil.copyfileobj(listing, out, 1 << 20)
                    out_fs.rm(part)
                    written = True
                    errors += [f"{source}: line {line + i + 1}: invalid UTF-8 at byte {at}" for i, at in bad]
                    line += count
            urls += line
    finally:
        for future, _ in pending:
            future.cancel()
        out_fs.rm(parts, recursive=True)
    return urls, errors


def main(argv=None):
    from dask.utils import parse_bytes

    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     epilog=__doc__.split("\n\n", 2)[2],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("inputs", nargs="+", metavar="INPUT", help="text files of URLs, one per line")
    parser.add_argument("output_dir", metavar="OUTPUT_DIR", help="where the listings go (created)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="a running scheduler, e.g. tcp://10.0.0.5:8786 (default: a local cluster)")
    where.add_argument("--workers", type=int, default=os.cpu_count() or 1, metavar="N",
                       help="worker processes of the local cluster (default: one per CPU)")
    parser.add_argument("--blocksize", type=parse_bytes, metavar="BYTES",
                        help="bytes of input per task, e.g. 4MiB (default: about four blocks per worker)")
    args = parser.parse_args(argv)
    try:
        output_paths(args.inputs, args.output_dir)
    except ValueError as e:
        parser.error(str(e))
    if args.blocksize is not None and args.blocksize < 1:
        parser.error("--blocksize must be at least one byte")

    from distributed import Client, LocalCluster

    import fsspec
    fsspec.core.url_to_fs(args.output_dir)[0].makedirs(args.output_dir, exist_ok=True)
    start = time.perf_counter()
    try:
        if args.scheduler:
            with Client(args.scheduler) as client:
                urls, errors = list_files(client, args.inputs, args.output_dir, args.blocksize)
        else:
            with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                              host="127.0.0.1", dashboard_address=None) as cluster, Client(cluster) as client:
                urls, errors = list_files(client, args.inputs, args.output_dir, args.blocksize)
    except OSError as e:
        print(f"dask_parents: error: {e}", file=sys.stderr)
        return 1
    for message in errors:
        print(f"dask_parents: error: {message}", file=sys.stderr)
    print(f"dask_parents: {urls} URLs of {len(args.inputs)} files in {time.perf_counter() - start:.2f} s",
          file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
