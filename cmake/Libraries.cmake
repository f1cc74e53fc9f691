# The libraries of the installed package, and the package itself:
#   find_package(urllist) -> urllist::rtl, urllist::uri, urllist::parent
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# urllist_add_library(<name> SOURCES <file>... HEADERS <file>... [LINK <target>...])
#
# The static library urllist_<name>, also urllist::<name> in this build and
# exported as urllist::<name> by the package. Its public headers are
# installed under include/urllist/ in the folder they lie in, and a
# consumer includes them with the project's prefix (<urllist/listing/ParentURL.h>
# for a library in listing/), so that its own folders never collide with
# ours. Public headers include each other relative to themselves
# ("../rtl/Exception.h"), which holds in the sources and in the installed
# tree alike. Headers not listed stay internal. LINK names the package's
# libraries it builds on (public).
# Call it from the library's own folder.
function(urllist_add_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;HEADERS;LINK" ${ARGN})
  if(NOT arg_SOURCES OR NOT arg_HEADERS)
    message(FATAL_ERROR "urllist_add_library(${name}): SOURCES and HEADERS are required")
  endif()
  set(target urllist_${name})
  add_library(${target} STATIC ${arg_SOURCES})
  add_library(urllist::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC ${arg_LINK} PRIVATE $<BUILD_INTERFACE:urllist_warnings>)

  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(TARGETS ${target} EXPORT urllistTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${arg_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/urllist/${folder})
endfunction()

# urllist_install_package()
#
# The CMake package that the libraries above join. Call it once, after them.
function(urllist_install_package)
  set(dir ${CMAKE_INSTALL_LIBDIR}/cmake/urllist)
  install(EXPORT urllistTargets NAMESPACE urllist:: DESTINATION ${dir})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/urllistConfig.cmake.in
    ${PROJECT_BINARY_DIR}/urllistConfig.cmake INSTALL_DESTINATION ${dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/urllistConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/urllistConfig.cmake ${PROJECT_BINARY_DIR}/urllistConfigVersion.cmake
          DESTINATION ${dir})
endfunction()
