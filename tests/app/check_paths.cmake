# A shipped executable carries no debug information, no symbol table and
# no absolute path of the machine that built it (a source file named by
# __FILE__, an include directory from debug info, a build directory):
#
#   cmake -DOBJDUMP=... -DSTRINGS=... -DEXE=... -DSOURCE_DIR=... -DBINARY_DIR=... -P check_paths.cmake
#
# Both narrow and UTF-16 strings are read, since wide assertions and
# wide literals keep __FILE__ as UTF-16.
cmake_minimum_required(VERSION 3.25)
foreach(var OBJDUMP STRINGS EXE SOURCE_DIR BINARY_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_paths.cmake needs -D${var}=...")
  endif()
endforeach()

set(faults "")

execute_process(COMMAND ${OBJDUMP} -h ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -h failed on ${EXE}")
endif()
string(REGEX MATCHALL "[ \t]\\.z?debug[A-Za-z_.]*" debug "${headers}")
if(debug)
  list(REMOVE_DUPLICATES debug)
  list(JOIN debug "," names)
  string(REPLACE " " "" names "${names}")
  list(APPEND faults "debug sections:${names}")
endif()

execute_process(COMMAND ${OBJDUMP} -t ${EXE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -t failed on ${EXE}")
endif()
if(NOT symbols MATCHES "no symbols")
  list(APPEND faults "a symbol table")
endif()

set(text "")
foreach(encoding s l)
  execute_process(COMMAND ${STRINGS} -a -n 4 -e ${encoding} ${EXE} OUTPUT_VARIABLE found RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "strings -e ${encoding} failed on ${EXE}")
  endif()
  string(APPEND text "${found}\n")
endforeach()
# The characters that CMake lists treat specially are replaced, so that
# each line found stays one list entry; backslashes become slashes.
string(REPLACE ";" "," text "${text}")
string(REPLACE "[" "<" text "${text}")
string(REPLACE "]" ">" text "${text}")
string(REPLACE "\\" "/" text "${text}")

# The trees of this build (in either slash, since backslashes are slashes
# by now), and any absolute path of a Unix or Windows system: a drive
# letter not inside a word (so http:// is no path). Each alternative
# matches from the start of its line (or the line break before it), so
# that a match never takes in the line before.
set(alternatives "(^|\n|[^\n]*[^A-Za-z0-9_\n])[A-Za-z]:/[A-Za-z0-9_.$]"
                 "(^|\n|[^\n]*[^A-Za-z0-9_.:/\n])/(usr|home|build|tmp|root|opt|srv|mnt|var|work|src)/")
foreach(tree IN ITEMS "${SOURCE_DIR}" "${BINARY_DIR}")
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" quoted "${tree}")
  list(APPEND alternatives "[^\n]*${quoted}")
endforeach()
list(JOIN alternatives "|" pattern)
string(REGEX MATCHALL "(${pattern})[^\n]*" found "${text}")
set(paths "")
foreach(line IN LISTS found)
  string(STRIP "${line}" line)
  list(APPEND paths "${line}")
endforeach()
if(paths)
  list(REMOVE_DUPLICATES paths)
  list(LENGTH paths count)
  list(SUBLIST paths 0 20 some)
  list(JOIN some "\n  " shown)
  list(APPEND faults "${count} absolute path strings, among them:\n  ${shown}")
endif()

if(faults)
  list(JOIN faults "\n" all)
  message(FATAL_ERROR "${EXE} embeds build details:\n${all}")
endif()
get_filename_component(name "${EXE}" NAME)
message(STATUS "${name}: no debug sections, no symbols, no absolute paths")
