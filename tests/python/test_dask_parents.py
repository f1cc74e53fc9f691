"""examples/dask_parents.py: its byte-range blocks hold every line of a file
once and whole, at every block size; on a LocalCluster of three worker
processes on loopback, each output file is, byte for byte, what `urlkit
parents` writes for its input file, with the same exit status and places
of invalid lines, and the blocks of one file run on every worker."""
import io
import os
import pathlib
import random
import re
import subprocess
import sys

import pytest

URLKIT = os.environ.get("URLLIST_URLKIT")
ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE = ROOT / "examples" / "dask_parents.py"
# Before the cluster starts: its worker processes take this path with them.
sys.path.insert(0, str(EXAMPLE.parent))
import dask_parents  # noqa: E402

WORKERS = 3
INVALID = r"line (\d+): invalid UTF-8 at byte (\d+)"


def generated(count, seed):
    rng = random.Random(seed)
    words = ["a", "docs", "2024", "caf\u00e9", "\u6771\u4eac", "x\\y", "%20", "\U0001f600"]
    tails = ["", "?q=1&r=/a/b", "#top/x", "?x#y"]
    ends = ["\n", "\r\n", "\r"]
    out = []
    for _ in range(count):
        url = rng.choice(["http", "https", "ftp"]) + "://" + rng.choice(["h", "u:p@h", "h:81", "[::1]"])
        url += "/" + "".join(rng.choice(words) + "/" for _ in range(rng.randrange(5)))
        out.append((rng.choice(["", " ", "\t"]) + url + rng.choice(["", "i.htm"]) + rng.choice(tails)).encode())
        if rng.random() < 0.01:  # not UTF-8: a lone continuation byte, a truncated sequence, an encoded surrogate
            out[-1] += rng.choice([b"\x80", b"\xe2\x82", b"\xed\xa0\x80/x"])
        out.append(rng.choice(ends).encode())
    return b"".join(out)


# Small files whose every byte a block boundary is tried at.
SMALL = {
    "mixed.txt": b"http://h/a/b.htm\r\n\r\n  http://h/c/\rdir1/dir2/p.htm\n\x00http://h/d/e\x00\n\n",
    "bad.txt": b"http://h/a/b\nhttp://h/caf\xe9/x\nhttp://h/c/d\n\xff\n",
    "last-line.txt": b"http://h/a/b\nhttp://h/c/d",
    "last-cr.txt": b"http://h/a/b\rhttp://h/c/d\r",
    "cr-cr-lf.txt": b"http://h/a/b\r\r\nhttp://h/c/d\n\rhttp://h/e/f\r\n\r\n",
    "bom.txt": b"\xef\xbb\xbfhttp://h/a/b\n\xef\xbb\xbfhttp://h/c/d\n",
    "long-line.txt": b"http://h/x/y\nhttp://h/" + b"ab/" * 40 + b"z.htm\r\nhttp://h/q/r\n",
    "empty.txt": b"",
    "one-empty-line.txt": b"\n",
    "one-cr.txt": b"\r",
    "one-crlf.txt": b"\r\n",
}
BIG = generated(4000, 1)  # about 150 KB with 40 invalid lines: dozens of 4 KiB blocks


def line_count(data):
    """Lines as urlkit counts them: LF, CRLF or CR ends one, and a last one needs none."""
    ends = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n")
    return ends.count(b"\n") + (not ends.endswith(b"\n") and len(ends) > 0)


def urlkit_parents(data):
    return subprocess.run([URLKIT, "parents"], input=data, capture_output=True, check=False)


def blocks(data, size):
    f = io.BytesIO(data)
    return [dask_parents.read_block(f, start, min(start + size, len(data)), len(data))
            for start in range(0, len(data), size)]


@pytest.mark.parametrize("scan", [1, 3, 1 << 16])  # bytes read at a time while looking for a line end
def test_blocks_hold_each_line_once_and_whole(monkeypatch, scan):
    monkeypatch.setattr(dask_parents, "SCAN", scan)
    for name, data in SMALL.items():
        whole = dask_parents.list_lines(data)
        for size in range(1, len(data) + 2):
            pieces = blocks(data, size)
            assert b"".join(pieces) == data, (name, size)
            # A line cut in two, or a CRLF, would list or count differently.
            parts = [dask_parents.list_lines(p) for p in pieces]
            assert sum(count for _, count, _ in parts) == whole[1], (name, size)
            assert b"\n".join(listing for listing, count, _ in parts if count) == whole[0], (name, size)


needs_urlkit = pytest.mark.skipif(not URLKIT, reason="urlkit is not built")


@needs_urlkit
@pytest.mark.parametrize("name", SMALL)
def test_a_blocks_listing_is_urlkits(name):
    listing, count, errors = dask_parents.list_lines(SMALL[name], file_start=True)
    theirs = urlkit_parents(SMALL[name])
    assert listing == theirs.stdout
    assert [(i + 1, at) for i, at in errors] == places(theirs.stderr.decode(), INVALID)


@pytest.fixture(scope="module")
def cluster():
    from distributed import LocalCluster
    with LocalCluster(n_workers=WORKERS, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as c:
        yield c


def write_inputs(folder, files):
    folder.mkdir()
    for name, data in files.items():
        (folder / name).write_bytes(data)
    return [folder / name for name in files]


def run_example(args):
    return subprocess.run([sys.executable, str(EXAMPLE), *map(str, args)], capture_output=True,
                          text=True, check=False, timeout=240)


def places(stderr, pattern):
    return [tuple(int(g) if g.isdigit() else g for g in m.groups()) for m in re.finditer(pattern, stderr)]


@needs_urlkit
@pytest.mark.parametrize("files, blocksize", [
    (SMALL, "3"),
    ({"big.txt": BIG}, "4KiB"),
    ({"big.txt": BIG, "long-line.txt": SMALL["long-line.txt"], "empty.txt": b""}, "1000"),
])
def test_outputs_are_urlkits(tmp_path, cluster, files, blocksize):
    inputs = write_inputs(tmp_path / "in", files)
    done = run_example(["--scheduler", cluster.scheduler_address, "--blocksize", blocksize, *inputs,
                        tmp_path / "out"])
    expected_errors = []
    for path in inputs:
        theirs = urlkit_parents(path.read_bytes())
        assert (tmp_path / "out" / path.name).read_bytes() == theirs.stdout, path.name
        expected_errors += [(path.name, *p) for p in
                            places(theirs.stderr.decode(), INVALID)]
    assert sorted(os.listdir(tmp_path / "out")) == sorted(files), "the part files are removed"
    assert expected_errors, "every row has invalid lines"
    assert done.returncode == 1, done.stderr
    assert places(done.stderr, r"/in/([^/:]+): " + INVALID) == expected_errors
    lines = sum(line_count(p.read_bytes()) for p in inputs)
    assert f"dask_parents: {lines} URLs of {len(inputs)} files" in done.stderr


def test_the_blocks_of_one_file_run_on_every_worker(tmp_path, cluster):
    from distributed import Client, get_task_stream

    inputs = write_inputs(tmp_path / "in", {"big.txt": BIG})
    with Client(cluster) as client, get_task_stream(client) as tasks:
        urls, _ = dask_parents.list_files(client, [str(p) for p in inputs], str(tmp_path), 4096)
    assert urls == line_count(BIG)
    assert len({task["worker"] for task in tasks.data}) == WORKERS


@needs_urlkit
def test_a_local_cluster_of_its_own(tmp_path):
    inputs = write_inputs(tmp_path / "in", {"a.txt": SMALL["mixed.txt"], "b.txt": SMALL["last-line.txt"]})
    done = run_example(["--workers", "2", *inputs, tmp_path / "out"])
    assert done.returncode == 0, done.stderr
    for path in inputs:
        assert (tmp_path / "out" / path.name).read_bytes() == urlkit_parents(path.read_bytes()).stdout
    assert "dask_parents: 8 URLs of 2 files" in done.stderr


@pytest.mark.parametrize("args, status, message", [
    ("{tmp}/a/u.txt {tmp}/b/u.txt {tmp}/out", 2, "same file name"),
    ("--blocksize 0 {tmp}/a/u.txt {tmp}/out", 2, "--blocksize must be at least one byte"),
    ("{tmp}/a/missing.txt {tmp}/out", 1, "No such file or directory"),
])
def test_refused(tmp_path, args, status, message):
    for folder in "ab":
        (tmp_path / folder).mkdir()
        (tmp_path / folder / "u.txt").write_text("http://h/a\n")
    done = run_example(["--workers", "1", *args.format(tmp=tmp_path).split()])
    assert done.returncode == status and message in done.stderr, done.stderr
