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
