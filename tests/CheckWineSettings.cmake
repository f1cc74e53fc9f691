# The windows test preset gives ctest's tests the same Wine settings as
# scripts/wine-vars.sh gives the scripts: the same variables, the same
# values, the test prefix included. Run with -P: -DSOURCE_DIR
cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE_DIR}/CMakePresets.json presets)
string(JSON count LENGTH "${presets}" testPresets)
math(EXPR last "${count} - 1")
set(env "")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" testPresets ${i} name)
  if(name STREQUAL "windows")
    string(JSON env GET "${presets}" testPresets ${i} environment)
  endif()
endforeach()
if(env STREQUAL "")
  message(FATAL_ERROR "the windows test preset sets no environment")
endif()

set(vars WINEPREFIX WINEDEBUG WINEDLLOVERRIDES)
string(JSON count LENGTH "${env}")
list(LENGTH vars expected)
if(NOT count EQUAL expected)
  message(FATAL_ERROR "the windows test preset sets ${count} variables, expected ${vars}: ${env}")
endif()

# One variable at a time: a value may hold ";", CMake's list separator.
file(REAL_PATH ${SOURCE_DIR} source_dir)
set(failed "")
foreach(var IN LISTS vars)
  execute_process(
    COMMAND bash -c "source scripts/wine-vars.sh && WINEPREFIX=$(realpath -m \"$urllist_test_prefix\") && \
printf %s \"$${var}\""
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE value ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sourcing scripts/wine-vars.sh failed (${rc}): ${err}")
  endif()
  string(JSON preset_value ERROR_VARIABLE missing GET "${env}" ${var})
  if(missing)
    string(APPEND failed "\n  ${var}: not in the preset")
    continue()
  endif()
  string(REPLACE "\${sourceDir}" "${source_dir}" preset_value "${preset_value}")
  if(NOT preset_value STREQUAL value)
    string(APPEND failed "\n  ${var}: preset \"${preset_value}\", scripts \"${value}\"")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the windows test preset and scripts/wine-vars.sh differ:${failed}")
endif()
