# run(WHAT COMMAND...): runs one step of a package test script; a failure
# ends the script with the step's name, status and output. The step's
# stdout is left in run_output, without CRs: Windows programs under Wine
# end their lines with CR LF.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" out "${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# zip_holds(ZIP FILE...): ends the script unless the zip is there and
# holds exactly the files named, in any order.
function(zip_holds zip)
  if(NOT EXISTS ${zip})
    message(FATAL_ERROR "no ${zip}: run scripts/package.sh")
  endif()
  run("listing the zip" ${CMAKE_COMMAND} -E tar tf ${zip})
  string(REGEX REPLACE "\n$" "" listed "${run_output}")
  string(REPLACE "\n" ";" listed "${listed}")
  list(SORT listed)
  set(want ${ARGN})
  list(SORT want)
  if(NOT listed STREQUAL want)
    message(FATAL_ERROR "the zip holds \"${listed}\", expected \"${want}\"")
  endif()
endfunction()
