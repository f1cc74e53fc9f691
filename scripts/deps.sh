#!/usr/bin/env bash
# Installs the Debian 12 packages a job needs, only when some are missing.
#
#   scripts/deps.sh run|test|package|bench|fuzz|icon|web ...
#
# Runs apt-get as root, or through sudo.
set -euo pipefail

# libidn2-dev: the native build's IDNA (the idna library).
common=(cmake make ninja-build g++ python3 libcli11-dev nlohmann-json3-dev libidn2-dev)
# publicsuffix: the list that the Windows build puts beside urlkit.exe.
cross=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
       wine wine64 fonts-wine fonts-liberation publicsuffix)
display=(xvfb xauth x11-utils imagemagick)
# The Python package, its tests and the Dask example; pyproject.toml's
# offline build (sdist, wheel, pip into a venv).
python=(python3-dev pybind11-dev python3-pytest python3-dask python3-distributed
        python3-setuptools python3-wheel python3-pybind11 python3-build python3-venv python3-pip)
# Building, linting and testing the release packages.
packaging=(lintian dpkg-dev fakeroot file pkg-config)
# Rendering the manual page and checking the completions.
manual=(man-db groff-base zsh)
# The style checks (C++, shell scripts, Python) and the API reference.
style=(clang-format shellcheck python3-flake8 doxygen)
# The Public Suffix List and libpsl, which the matcher is compared with.
suffixes=(publicsuffix libpsl-dev)
# The web page: emscripten (whose tools need node-acorn), node for its
# tests, eslint, and the browser test's Chromium driven from Python.
web=(cmake ninja-build emscripten nodejs node-acorn eslint chromium chromium-driver python3-selenium python3-pytest)
pkgs=()
for job in "$@"; do
  case $job in
    # run configures the windows preset, whose tests need the googletest sources.
    run)   pkgs+=("${common[@]}" "${cross[@]}" "${display[@]}" googletest) ;;
    test)  pkgs+=("${common[@]}" "${cross[@]}" "${display[@]}" googletest libgtest-dev
                  libgmock-dev libbenchmark-dev clang libclang-rt-14-dev "${python[@]}"
                  "${packaging[@]}" "${manual[@]}" "${style[@]}" "${suffixes[@]}" "${web[@]}") ;;
    bench) pkgs+=("${common[@]}" libbenchmark-dev valgrind time liburiparser-dev
                  libboost-url1.81-dev libcurl4-openssl-dev "${python[@]}") ;;
    # The .deb carries the Python module for Debian's python3; the web zip its page.
    package) pkgs+=("${common[@]}" "${cross[@]}" "${packaging[@]}" python3-dev pybind11-dev "${web[@]}") ;;
    fuzz)  pkgs+=("${common[@]}" clang libclang-rt-14-dev) ;;
    icon)  pkgs+=(python3 librsvg2-bin imagemagick) ;;
    web)   pkgs+=("${web[@]}") ;;
    *) echo "deps.sh: unknown job '$job'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
