"""The package as a Python user gets it: a source distribution and a wheel
built from it by pyproject.toml offline (python3 -m build --no-isolation),
the wheel's files, then the wheel installed with pip into a fresh venv
that sees Debian's packages, and the Python tests run there against the
installed copy.

    python3 tests/python/check_wheel.py SOURCE_DIR WORK_DIR VERSION [URLKIT]

VERSION is the project's; URLKIT, when given, is handed to the tests that
compare with urlkit."""
import importlib.machinery
import os
import pathlib
import shutil
import subprocess
import sys
import tarfile
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
TESTS = ["test_module.py", "test_url.py", "test_stubs.py", "test_agreement.py", "test_dask_parents.py"]
# What the installed package must answer, run by the venv's interpreter.
INSTALLED = """
import importlib.metadata, importlib.resources, pathlib, sys
import urllist
where = pathlib.Path(urllist.__file__).resolve()
assert where.is_relative_to(pathlib.Path(sys.prefix).resolve()), f"imported from {where}"
assert importlib.metadata.version("urllist") == urllist.__version__ == sys.argv[1], \\
    (importlib.metadata.version("urllist"), urllist.__version__)
for name in ("__init__.pyi", "py.typed"):
    assert (importlib.resources.files("urllist") / name).is_file(), f"no {name} installed"
print(urllist._urllist.__file__)
"""


def run(command, **kwargs):
    print("+", " ".join(map(str, command)), flush=True)
    done = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        sys.exit(f"failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    return done.stdout


def main():
    source, work, version = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
    urlkit = sys.argv[4] if len(sys.argv) > 4 else None
    shutil.rmtree(work, ignore_errors=True)
    dist, venv = work / "dist", work / "venv"
    failures = []

    # The wheel comes from the unpacked sdist, so that the sdist is shown
    # to hold what the build needs.
    run([sys.executable, "-m", "build", "--no-isolation", "--outdir", dist, source])
    suffix = importlib.machinery.EXTENSION_SUFFIXES[0]
    sdist = dist / f"urllist-{version}.tar.gz"
    wheels = list(dist.glob(f"urllist-{version}-*.whl"))
    if not sdist.exists() or len(wheels) != 1:
        sys.exit(f"expected {sdist.name} and one urllist-{version}-*.whl, found {sorted(os.listdir(dist))}")
    with tarfile.open(sdist) as tar:
        names = tar.getnames()
    for needed in ("pyproject.toml", "setup.py", "CMakeLists.txt", "python/module.cpp", "LICENSE"):
        if f"urllist-{version}/{needed}" not in names:
            failures.append(f"the sdist lacks {needed}")
    with zipfile.ZipFile(wheels[0]) as whl:
        files = set(whl.namelist())
        metadata = whl.read(f"urllist-{version}.dist-info/METADATA").decode()
    package = {f for f in files if not f.startswith(f"urllist-{version}.dist-info/")}
    expected = {"urllist/__init__.py", "urllist/__init__.pyi", "urllist/py.typed", f"urllist/_urllist{suffix}"}
    if package != expected:
        failures.append(f"the wheel holds {sorted(package)}, expected {sorted(expected)}")
    if f"\nVersion: {version}\n" not in metadata:
        failures.append(f"the wheel's METADATA is not version {version}:\n{metadata}")

    run([sys.executable, "-m", "venv", "--system-site-packages", venv])
    python = venv / "bin" / "python"
    run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--no-cache-dir", wheels[0]])
    # Nothing from the build tree or the caller may come first.
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME", "PYTHONSAFEPATH")}
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    if urlkit:
        env["URLLIST_URLKIT"] = urlkit
    module = run([python, "-c", INSTALLED, version], env=env, cwd=work).strip()
    # Bound at load: what lintian calls hardening-no-bindnow otherwise.
    dynamic = run(["readelf", "-d", module])
    if "BIND_NOW" not in dynamic and "Flags: NOW" not in dynamic:
        failures.append(f"{module} is not linked with -z now")
    print(run([python, "-m", "pytest", "-q", "-p", "no:cacheprovider", *(HERE / t for t in TESTS)],
              env=env, cwd=work))

    if failures:
        sys.exit("\n".join(failures))
    print(f"{wheels[0].name}: built from {sdist.name}, installed into a venv, its tests pass")


if __name__ == "__main__":
    main()
