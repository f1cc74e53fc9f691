# urllist_version_resource(<target> DESCRIPTION <text>)
#
# Gives a Windows executable its version information: the numbers and text
# of project(VERSION), the target's output name, and DESCRIPTION as the
# file description that Explorer shows. Does nothing on other platforms.
function(urllist_version_resource target)
  cmake_parse_arguments(arg "" "DESCRIPTION" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  if(NOT arg_DESCRIPTION)
    message(FATAL_ERROR "urllist_version_resource(${target}): DESCRIPTION is required")
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(URLLIST_RC_NAME ${name})
  set(URLLIST_RC_DESCRIPTION ${arg_DESCRIPTION})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
