"""examples/dask_parents.py on a LocalCluster of two worker processes on
loopback: each output file must be, byte for byte, what `urlkit parents`
writes for its input file, and the exit status and the reported places of
invalid lines the same."""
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

pytestmark = pytest.mark.skipif(not URLKIT, reason="urlkit is not built")


def generated(count, seed):
    rng = random.Random(seed)
    words = ["a", "docs", "2024", "caf\u00e9", "\u6771\u4eac", "x\\y", "%20", "\U0001f600"]
    tails = ["", "?q=1&r=/a/b", "#top/x", "?x#y"]
    ends = ["\n", "\r\n", "\r"]
    out = []
    for _ in range(count):
        url = rng.choice(["http", "https", "ftp"]) + "://" + rng.choice(["h", "u:p@h", "h:81", "[::1]"])
        url += "/" + "".join(rng.choice(words) + "/" for _ in range(rng.randrange(5)))
        out.append(rng.choice(["", " ", "\t"]) + url + rng.choice(["", "i.htm"]) + rng.choice(tails))
        out.append(rng.choice(ends))
    return "".join(out).encode("utf-8")


PARTITIONS = {
    "mixed.txt": b"http://h/a/b.htm\r\n\r\n  http://h/c/\rdir1/dir2/p.htm\n\x00http://h/d/e\x00\n\n",
    "bad.txt": b"http://h/a/b\nhttp://h/caf\xe9/x\nhttp://h/c/d\n\xff\n",
    "last-line.txt": b"http://h/a/b\nhttp://h/c/d",
    "empty.txt": b"",
    "one-empty-line.txt": b"\n",
    "generated-1.txt": generated(3000, 1),
    "generated-2.txt": generated(3000, 2),
    "generated-3.txt": generated(500, 3),
}


@pytest.fixture(scope="module")
def cluster():
    from distributed import LocalCluster
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as c:
        yield c


def write_partitions(folder):
    folder.mkdir()
    for name, data in PARTITIONS.items():
        (folder / name).write_bytes(data)
    return [folder / name for name in PARTITIONS]


def urlkit_parents(path):
    with open(path, "rb") as f:
        return subprocess.run([URLKIT, "parents"], stdin=f, capture_output=True, check=False)


def run_example(args):
    return subprocess.run([sys.executable, str(EXAMPLE), *map(str, args)], capture_output=True,
                          text=True, check=False, timeout=240)


def places(stderr, pattern):
    return sorted(m.groups() for m in re.finditer(pattern, stderr))


def test_outputs_are_urlkits(tmp_path, cluster):
    inputs = write_partitions(tmp_path / "in")
    done = run_example([*inputs, tmp_path / "out", "--scheduler", cluster.scheduler_address])
    expected_errors = []
    for path in inputs:
        theirs = urlkit_parents(path)
        assert (tmp_path / "out" / path.name).read_bytes() == theirs.stdout, path.name
        expected_errors += [(path.name, line, byte) for line, byte in
                            places(theirs.stderr.decode(), r"line (\d+): invalid UTF-8 at byte (\d+)")]
    assert done.returncode == 1, done.stderr  # bad.txt
    assert places(done.stderr, r"/in/([^/:]+): line (\d+): invalid UTF-8 at byte (\d+)") == sorted(expected_errors)
    assert len(expected_errors) == 2


def test_a_local_cluster_of_its_own(tmp_path):
    inputs = write_partitions(tmp_path / "in")[-2:]
    done = run_example(["--workers", "2", *inputs, tmp_path / "out"])
    assert done.returncode == 0, done.stderr
    for path in inputs:
        assert (tmp_path / "out" / path.name).read_bytes() == urlkit_parents(path).stdout
    assert "dask_parents: 3500 URLs of 2 files" in done.stderr


def test_inputs_of_the_same_name_are_refused(tmp_path):
    (tmp_path / "a").mkdir()
    (tmp_path / "b").mkdir()
    (tmp_path / "a" / "u.txt").write_text("http://h/a\n")
    (tmp_path / "b" / "u.txt").write_text("http://h/b\n")
    done = run_example(["--workers", "1", tmp_path / "a" / "u.txt", tmp_path / "b" / "u.txt", tmp_path / "out"])
    assert done.returncode == 2 and "same file name" in done.stderr
