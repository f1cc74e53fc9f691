# Installs the build tree into a fresh prefix, then configures, builds and
# runs the consumer project against it. Run as a CTest test with -P:
#   -DBUILD_DIR -DSOURCE_DIR -DWORK_DIR -DGENERATOR [-DTOOLCHAIN] [-DEMULATOR]
cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(f include/urllist/uri/IdURI.h include/urllist/rtl/Encoding.h include/urllist/app/ParentURL.h)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
if(EXISTS ${prefix}/include/urllist/uri/IdText.h)
  message(FATAL_ERROR "the internal IdText.h was installed")
endif()
file(GLOB urlkit ${prefix}/bin/urlkit ${prefix}/bin/urlkit.exe)
if(NOT urlkit)
  message(FATAL_ERROR "urlkit was not installed into bin/")
endif()

# Found through urllist_DIR, which a cross toolchain's find-root settings
# leave alone.
file(GLOB_RECURSE config ${prefix}/*/urllistConfig.cmake)
get_filename_component(config_dir "${config}" DIRECTORY)
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -Durllist_DIR=${config_dir})
if(TOOLCHAIN)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
run("configure" ${configure})
run("build" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)

file(GLOB exe ${WORK_DIR}/build/consumer ${WORK_DIR}/build/consumer.exe)
run("consumer" ${EMULATOR} ${exe})
string(REPLACE "\r" "" got "${run_output}")
set(expected "http://u:p@host/a b/c.htm?x y#f
http://host/a%20b/c.htm?x%20y%23f%C3%A9
~A
http://host/a/
EIdURIException
")
if(NOT got STREQUAL expected)
  message(FATAL_ERROR "consumer printed:\n${got}\nexpected:\n${expected}")
endif()
message(STATUS "consumer built and ran against the installed package")
