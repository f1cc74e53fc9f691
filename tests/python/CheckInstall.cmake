# Installs the Python component of a build into a fresh prefix and imports
# the package from there with the interpreter it was built for. Run with -P:
#   -DBUILD_DIR -DPREFIX -DDIR (the package's directory below the prefix)
#   -DPYTHON [-DENV] (environment for the interpreter, a list of NAME=VALUE)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component python
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f __init__.py __init__.pyi py.typed)
  if(NOT EXISTS ${PREFIX}/${DIR}/urllist/${f})
    message(FATAL_ERROR "not installed: ${DIR}/urllist/${f}")
  endif()
endforeach()
# -I: no user site, no PYTHONPATH; only the installed copy can be found.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${ENV} ${PYTHON} -I -c
          "import sys; sys.path.insert(0, sys.argv[1]); import urllist; print(urllist.__file__); print(urllist.parents('http://h/a/b.htm'))"
          ${PREFIX}/${DIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^${PREFIX}/${DIR}/urllist/__init__.py\n\\['http://h/a/', 'http://h/'\\]\n$")
  message(FATAL_ERROR "the installed package does not import (${rc}):\n${out}\n${err}")
endif()
