# Builds the consumer project against an installed urllist and runs it.
# Run as a CTest test with -P:
#   -DSOURCE_DIR -DWORK_DIR -DVERSION, and where urllist is:
#     -DBUILD_DIR=<build>  installs that build into WORK_DIR/prefix first, and
#                          finds it through urllist_DIR, which a cross
#                          toolchain's find-root settings leave alone
#     -DPREFIX=<tree>      an installed or unpacked tree, found as a user
#                          would: -DVIA=cmake through CMAKE_PREFIX_PATH,
#                          -DVIA=pkg-config through PKG_CONFIG_PATH and the
#                          compiler alone (-DCXX)
#   [-DGENERATOR] [-DTOOLCHAIN] [-DEMULATOR]
#   [-DCXX_FLAGS]   the build's own flags (a sanitizer build needs them to link)
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
if(BUILD_DIR)
  set(PREFIX ${WORK_DIR}/prefix)
  run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
  set(VIA cmake)
endif()

foreach(f include/urllist/uri/IdURI.h include/urllist/rtl/Encoding.h include/urllist/listing/ParentURL.h)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
if(EXISTS ${PREFIX}/include/urllist/uri/IdText.h)
  message(FATAL_ERROR "the internal IdText.h was installed")
endif()
file(GLOB urlkit ${PREFIX}/bin/urlkit ${PREFIX}/bin/urlkit.exe)
if(NOT urlkit)
  message(FATAL_ERROR "urlkit was not installed into bin/")
endif()

set(build ${WORK_DIR}/build)
if(VIA STREQUAL "pkg-config")
  file(GLOB_RECURSE pc ${PREFIX}/urllist.pc)
  if(NOT pc)
    message(FATAL_ERROR "no pkgconfig/urllist.pc under ${PREFIX}")
  endif()
  get_filename_component(pc_dir "${pc}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  run("pkg-config --modversion" pkg-config --modversion urllist)
  string(STRIP "${run_output}" got_version)
  run("pkg-config --cflags --libs" pkg-config --cflags --libs urllist)
  string(STRIP "${run_output}" flags)
  # The paths must come from the file's own place, not from where the
  # package would be installed.
  if(NOT flags MATCHES "^-I${PREFIX}/")
    message(FATAL_ERROR "pkg-config gives paths outside ${PREFIX}: ${flags}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  file(MAKE_DIRECTORY ${build})
  run("compile" ${CXX} -std=c++20 -o ${build}/consumer ${SOURCE_DIR}/main.cpp ${flags})
elseif(VIA STREQUAL "cmake")
  string(REGEX MATCH "^[0-9]+\\.[0-9]+" wanted "${VERSION}")
  set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -DCMAKE_BUILD_TYPE=Release
      -DURLLIST_WANTED=${wanted})
  if(GENERATOR)
    list(APPEND configure -G ${GENERATOR})
  endif()
  if(BUILD_DIR)
    file(GLOB_RECURSE config ${PREFIX}/*/urllistConfig.cmake)
    get_filename_component(config_dir "${config}" DIRECTORY)
    list(APPEND configure -Durllist_DIR=${config_dir})
  else()
    list(APPEND configure -DCMAKE_PREFIX_PATH=${PREFIX})
  endif()
  if(TOOLCHAIN)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
  endif()
  if(CXX_FLAGS)
    list(APPEND configure "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
  endif()
  run("configure" ${configure})
  string(REGEX MATCH "Found urllist ([^\n]*)" _ "${run_output}")
  set(got_version "${CMAKE_MATCH_1}")
  run("build" ${CMAKE_COMMAND} --build ${build})
else()
  message(FATAL_ERROR "VIA must be cmake or pkg-config, not '${VIA}'")
endif()
if(NOT got_version STREQUAL VERSION)
  message(FATAL_ERROR "${VIA} found urllist '${got_version}', expected ${VERSION}")
endif()

file(GLOB exe ${build}/consumer ${build}/consumer.exe)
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
message(STATUS "consumer built through ${VIA} and ran against urllist ${got_version} in ${PREFIX}")
