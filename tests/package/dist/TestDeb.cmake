# The Debian package: its control fields, its files (owned by root, 0644
# or 0755, urlkit stripped), lintian without errors, and urlkit running
# from a dpkg -x of it into ROOT (which the consumer tests then use).
# Run as a CTest test with -P:
#   -DDEB=<urllist_x.y.z_arch.deb> -DVERSION -DROOT -DLIBDIR=<lib/...>
#   -DBUILD_DIR=<the build it was made from, for its install rules>
#   [-DPYTHON=<the interpreter of its Python module> -DPYTHON_DIR=<lib/python3/dist-packages>]
cmake_minimum_required(VERSION 3.25)

set(failures "")
include(${CMAKE_CURRENT_LIST_DIR}/../RunStep.cmake)
macro(fail text)
  string(APPEND failures "${text}\n")
endmacro()

if(NOT EXISTS ${DEB})
  message(FATAL_ERROR "no ${DEB}: run scripts/package.sh")
endif()

# -- control fields
run("dpkg --print-architecture" dpkg --print-architecture)
string(STRIP "${run_output}" arch)
foreach(field Package Version Architecture Section Priority Maintainer Depends Recommends Description)
  run("dpkg-deb -f" dpkg-deb -f ${DEB} ${field})
  string(REGEX REPLACE "\n.*" "" ${field} "${run_output}") # the first line
endforeach()
foreach(pair "Package=urllist" "Version=${VERSION}" "Architecture=${arch}" "Section=utils" "Priority=optional"
             "Recommends=publicsuffix")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 field)
  list(GET pair 1 want)
  if(NOT "${${field}}" STREQUAL want)
    fail("${field}: \"${${field}}\", expected \"${want}\"")
  endif()
endforeach()
if(NOT Maintainer MATCHES "^[^<]+ <[^@> ]+@[^> ]+>$")
  fail("Maintainer is not \"name <address>\": \"${Maintainer}\"")
endif()
# Computed from urlkit's shared libraries, with versions.
foreach(lib libc6 libstdc\\+\\+6)
  if(NOT Depends MATCHES "(^|, )${lib} \\(>= [^)]+\\)")
    fail("Depends lacks ${lib}: \"${Depends}\"")
  endif()
endforeach()
if(Description STREQUAL "")
  fail("no Description")
endif()

# -- files, owners and modes
run("dpkg-deb -c" dpkg-deb -c ${DEB})
string(REGEX REPLACE "\n$" "" listing "${run_output}")
string(REPLACE "\n" ";" listing "${listing}")
set(paths "")
foreach(line IN LISTS listing)
  if(NOT line MATCHES "^([-dlrwxs]+) ([^ ]+) +[0-9]+ [0-9-]+ [0-9:]+ \\./(.*)$")
    fail("unexpected dpkg-deb -c line: ${line}")
    continue()
  endif()
  set(mode ${CMAKE_MATCH_1})
  set(owner ${CMAKE_MATCH_2})
  set(path ${CMAKE_MATCH_3})
  list(APPEND paths ${path})
  if(NOT owner STREQUAL "root/root")
    fail("${path} is owned by ${owner}")
  endif()
  if(path MATCHES "/$" OR path STREQUAL "")
    set(want drwxr-xr-x)
  elseif(path MATCHES "^usr/bin/")
    set(want -rwxr-xr-x)
  else()
    set(want -rw-r--r--)
  endif()
  if(NOT mode STREQUAL want)
    fail("${path} has mode ${mode}, expected ${want}")
  endif()
endforeach()

set(required usr/bin/urlkit
  usr/include/urllist/uri/IdURI.h usr/include/urllist/rtl/Encoding.h usr/include/urllist/rtl/Exception.h
  usr/include/urllist/rtl/Utf.h usr/include/urllist/listing/ParentURL.h
  usr/${LIBDIR}/liburllist_uri.a usr/${LIBDIR}/liburllist_rtl.a usr/${LIBDIR}/liburllist_parent.a
  usr/${LIBDIR}/cmake/urllist/urllistConfig.cmake usr/${LIBDIR}/cmake/urllist/urllistConfigVersion.cmake
  usr/${LIBDIR}/cmake/urllist/urllistTargets.cmake usr/${LIBDIR}/pkgconfig/urllist.pc
  usr/share/doc/urllist/copyright usr/share/doc/urllist/changelog.gz)
# The manual page and the completions are required once urlkit's install
# rules have them.
file(GLOB_RECURSE install_scripts ${BUILD_DIR}/cmake_install.cmake)
set(rules "")
foreach(script IN LISTS install_scripts)
  file(READ ${script} text)
  string(APPEND rules "${text}")
endforeach()
set(optional "")
if(rules MATCHES "share/man/man1")
  list(APPEND required usr/share/man/man1/urlkit.1.gz)
  list(APPEND optional "the manual page")
endif()
if(rules MATCHES "bash-completion")
  list(APPEND required usr/share/bash-completion/completions/urlkit)
  list(APPEND optional "the bash completion")
endif()
if(rules MATCHES "share/zsh")
  set(zsh ${paths})
  list(FILTER zsh INCLUDE REGEX "^usr/share/zsh/.+/_urlkit$")
  if(NOT zsh)
    fail("no zsh completion usr/share/zsh/.../_urlkit")
  endif()
  list(APPEND optional "the zsh completion")
endif()
foreach(path IN LISTS required)
  if(NOT path IN_LIST paths)
    fail("missing: ${path}")
  endif()
endforeach()
if(PYTHON_DIR)
  foreach(file __init__.py __init__.pyi py.typed)
    if(NOT usr/${PYTHON_DIR}/urllist/${file} IN_LIST paths)
      fail("missing: usr/${PYTHON_DIR}/urllist/${file}")
    endif()
  endforeach()
  set(module ${paths})
  list(FILTER module INCLUDE REGEX "^usr/${PYTHON_DIR}/urllist/_urllist\\.[^/]+\\.so$")
  if(NOT module)
    fail("no Python module usr/${PYTHON_DIR}/urllist/_urllist.*.so")
  endif()
endif()

# -- lintian: no errors, and of its notes none on hardening. The one
# warning allowed: no-manual-page, until urlkit's install rules bring the
# manual page.
execute_process(COMMAND lintian --pedantic -I ${DEB} OUTPUT_VARIABLE lint ERROR_VARIABLE lint_err RESULT_VARIABLE rc)
message(STATUS "lintian:\n${lint}")
string(REGEX MATCHALL "(^|\n)([EW]: |I: [^ ]+ hardening-)[^\n]+" bad "${lint}")
foreach(tag IN LISTS bad)
  string(STRIP "${tag}" tag)
  if(tag MATCHES "^W: urllist: no-manual-page \\[usr/bin/urlkit\\]$" AND NOT "the manual page" IN_LIST optional)
    continue()
  endif()
  fail("lintian: ${tag}")
endforeach()
if(NOT rc EQUAL 0 AND NOT bad)
  fail("lintian failed (${rc}): ${lint_err}")
endif()

# -- unpacked, as dpkg would install it
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
run("dpkg -x" dpkg -x ${DEB} ${ROOT})
run("file" file -b ${ROOT}/usr/bin/urlkit)
if(NOT run_output MATCHES ", stripped")
  fail("urlkit is not stripped: ${run_output}")
endif()
run("urlkit --version" ${ROOT}/usr/bin/urlkit --version)
if(NOT run_output STREQUAL "urlkit ${VERSION}\n")
  fail("urlkit --version printed \"${run_output}\"")
endif()
run("urlkit parents" ${ROOT}/usr/bin/urlkit parents "http://host/a/b/c.htm")
if(NOT run_output STREQUAL "http://host/a/b/\nhttp://host/a/\nhttp://host/\n")
  fail("urlkit parents printed \"${run_output}\"")
endif()

if(PYTHON_DIR)
  # -I: nothing but the unpacked copy can be found. Lines, not "; ", which
  # would split the argument.
  run("the Python module" ${PYTHON} -I -c
      "import sys\nsys.path.insert(0, sys.argv[1])\nimport urllist\nprint(urllist.__version__, urllist.parents('http://host/a/b.htm'))"
      ${ROOT}/usr/${PYTHON_DIR})
  if(NOT run_output STREQUAL "${VERSION} ['http://host/a/', 'http://host/']\n")
    fail("the Python module printed \"${run_output}\"")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${DEB}:\n${failures}")
endif()
list(JOIN optional ", " optional)
if(NOT optional)
  set(optional "none yet")
endif()
message(STATUS "${DEB}: fields, files, lintian and urlkit right; manual page and completions: ${optional}")
