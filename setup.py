"""The build of the urllist package's extension module, for pyproject.toml:
the project's own CMake build of the target urllist_python, for the
interpreter that runs this, so that the list of sources and the compile
and link options stay in python/CMakeLists.txt and the version in
CMakeLists.txt's project()."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"^project\(urllist\s+VERSION\s+(\d+(?:\.\d+)*)", text, re.MULTILINE)
    if not found:
        sys.exit("setup.py: no project(urllist VERSION ...) in CMakeLists.txt")
    return found.group(1)


class CMakeBuild(build_ext):
    """Configures the project without its tests, benchmarks and urlkit in
    the build_temp directory (kept, so that a second build is incremental)
    and copies the module that CMake built to where setuptools wants it."""

    def build_extension(self, ext):
        import pybind11

        cmake = shutil.which("cmake")
        if not cmake:
            sys.exit("setup.py: building urllist needs cmake (3.25 or later)")
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [cmake, "-S", str(ROOT), "-B", str(build),
                     "-DCMAKE_BUILD_TYPE=" + ("Debug" if self.debug else "Release"),
                     "-DURLLIST_BUILD_TESTS=OFF", "-DURLLIST_BUILD_BENCH=OFF", "-DURLLIST_BUILD_CLI=OFF",
                     "-DPython3_EXECUTABLE=" + sys.executable, "-Dpybind11_DIR=" + pybind11.get_cmake_dir()]
        if not (build / "CMakeCache.txt").exists() and "CMAKE_GENERATOR" not in os.environ and shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        # Without -j, CMake takes CMAKE_BUILD_PARALLEL_LEVEL or the build tool's own.
        jobs = ["--parallel", str(self.parallel)] if self.parallel else []
        subprocess.run([cmake, "--build", str(build), "--target", "urllist_python", *jobs], check=True)

        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        built = build / "python" / "urllist" / target.name
        if not built.exists():
            sys.exit(f"setup.py: CMake built no {built.name}: it needs python3-dev and pybind11 (see its output)")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(version=project_version(),
      ext_modules=[Extension("urllist._urllist", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
