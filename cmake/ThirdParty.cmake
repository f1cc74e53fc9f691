# Header-only libraries and GoogleTest, all from the system's packages;
# nothing is downloaded.
#
# The cross build must not see the host's /usr/include as a whole (its libc
# headers would shadow mingw's), so the two header-only libraries are
# staged into a private include directory of their own.

set(_host_include /usr/include)
set(_stage ${CMAKE_BINARY_DIR}/third_party/include)

function(urllist_stage_headers name probe subdir)
  find_path(${name}_HOST_DIR ${probe} PATHS ${_host_include}
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${name}_HOST_DIR)
    message(FATAL_ERROR "${name} headers not found (${probe}); scripts/deps.sh installs the packages")
  endif()
  if(NOT EXISTS ${_stage}/${subdir})
    file(COPY ${${name}_HOST_DIR}/${subdir} DESTINATION ${_stage})
  endif()
  add_library(urllist_${name} INTERFACE)
  target_include_directories(urllist_${name} SYSTEM INTERFACE $<BUILD_INTERFACE:${_stage}>)
endfunction()

# Only urlkit and its tests use these two: the Python package's own build
# (setup.py) goes without them.
if(URLLIST_BUILD_CLI)
  urllist_stage_headers(cli11 CLI/CLI.hpp CLI)
  urllist_stage_headers(json nlohmann/json.hpp nlohmann)
endif()

if(URLLIST_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    # Built from Debian's googletest sources with the cross compiler.
    set(_gtest_src /usr/src/googletest)
    if(NOT EXISTS ${_gtest_src}/CMakeLists.txt)
      message(FATAL_ERROR "GoogleTest sources not found in ${_gtest_src} (package googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    # Its own CMake project provides the GTest:: aliases.
    add_subdirectory(${_gtest_src} ${CMAKE_BINARY_DIR}/third_party/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()
