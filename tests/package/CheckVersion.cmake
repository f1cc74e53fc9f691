# Every place a build shows its version agrees with project(VERSION):
# urlkit --version, and the version information and manifest of each
# Windows executable. Run as a CTest test with -P:
#   -DVERSION=x.y.z -DURLKIT=<urlkit> [-DEMULATOR=<wine>]
#   [-DWINDRES=<windres> -DEXES=<a.exe;b.exe>] [-DMANIFEST=<urllist.manifest>]
cmake_minimum_required(VERSION 3.25)

set(failures "")
macro(expect what got want)
  if(NOT "${got}" STREQUAL "${want}")
    string(APPEND failures "${what}: \"${got}\", expected \"${want}\"\n")
  endif()
endmacro()

execute_process(COMMAND ${EMULATOR} ${URLKIT} --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
string(REPLACE "\r" "" out "${out}")
expect("urlkit --version" "${rc}: ${out}" "0: urlkit ${VERSION}\n")

string(REPLACE "." ", " numbers "${VERSION}")
foreach(exe IN LISTS EXES)
  get_filename_component(name ${exe} NAME)
  # windres reads an executable's resources back as resource script text.
  execute_process(COMMAND ${WINDRES} -i ${exe} -O rc OUTPUT_VARIABLE rc_text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND failures "${name}: windres could not read its resources\n")
    continue()
  endif()
  foreach(field FILEVERSION PRODUCTVERSION)
    string(REGEX MATCH "\n ${field} ([0-9, ]+)\n" _ "${rc_text}")
    expect("${name} ${field}" "${CMAKE_MATCH_1}" "${numbers}, 0")
  endforeach()
  foreach(value FileVersion ProductVersion OriginalFilename)
    string(REGEX MATCH "VALUE \"${value}\", \"([^\"]*)\"" _ "${rc_text}")
    set(want ${VERSION})
    if(value STREQUAL "OriginalFilename")
      set(want ${name})
    endif()
    expect("${name} ${value}" "${CMAKE_MATCH_1}" "${want}")
  endforeach()
endforeach()

if(MANIFEST)
  file(READ ${MANIFEST} manifest)
  string(REGEX MATCH "<assemblyIdentity type=\"win32\" name=\"urllist\" version=\"([^\"]*)\"" _ "${manifest}")
  expect("the manifest's assemblyIdentity version" "${CMAKE_MATCH_1}" "${VERSION}.0")
endif()

if(failures)
  message(FATAL_ERROR "not version ${VERSION}:\n${failures}")
endif()
message(STATUS "version ${VERSION} everywhere")
