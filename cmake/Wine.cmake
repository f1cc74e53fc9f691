# The Wine server of a windows test run, as the CTest fixture "wine": the
# test wine_start creates or refreshes the prefix and starts the server
# before any other test, with its streams away from ctest's pipes (which a
# server that a test started would hold to the end), and wine_stop stops it
# after the last. Both run scripts/wine-fixture.sh; the prefix and the other
# Wine variables come from the windows test preset.

# The emulator of the unit test programs, whose tests ctest lists before
# the fixture runs: it starts the server when none is up yet.
set(URLLIST_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-fixture.sh run)

# urllist_wine_fixture(): the two tests above. Call it once, at the top.
function(urllist_wine_fixture)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(script ${PROJECT_SOURCE_DIR}/scripts/wine-fixture.sh)
  add_test(NAME wine_start COMMAND ${script} start)
  add_test(NAME wine_stop COMMAND ${script} stop)
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
endfunction()

# urllist_wine_tests(): every test of the calling folder so far needs the
# fixture; call it at the folder's end. In native builds it does nothing.
# (Tests added through urllist_add_gtest get it there.)
function(urllist_wine_tests)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_property(TEST ${tests} APPEND PROPERTY FIXTURES_REQUIRED wine)
  endif()
endfunction()
