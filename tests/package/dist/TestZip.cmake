# The Windows zip as a user gets it: exactly its seven files, unpacked into
# a new folder, urllist.exe started from there shows its window and exits
# with 0 when closed, and urlkit.exe runs and reads the Public Suffix List
# beside it, wherever it is started from. Run as a CTest test with -P:
#   -DZIP=<urllist-x.y.z-win64.zip> -DVERSION -DWORK_DIR -DEMULATOR=<wine>
#   -DSTART_AND_CLOSE=<start_and_close.exe>
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../RunStep.cmake)

zip_holds(${ZIP} LICENSE.txt README.md THIRD-PARTY.txt public_suffix_list.MPL-2.0.txt public_suffix_list.dat urlkit.exe
          urllist.exe)

# A folder that has never held anything, as after "Extract all".
set(folder "${WORK_DIR}/Downloads/urllist ${VERSION}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${folder})
run("unpacking" ${CMAKE_COMMAND} -E chdir ${folder} ${CMAKE_COMMAND} -E tar xf ${ZIP})

run("urlkit.exe --version" ${CMAKE_COMMAND} -E chdir ${folder} ${EMULATOR} urlkit.exe --version)
if(NOT run_output STREQUAL "urlkit ${VERSION}\n")
  message(FATAL_ERROR "urlkit.exe --version printed \"${run_output}\"")
endif()
run("urlkit.exe parents" ${CMAKE_COMMAND} -E chdir ${folder} ${EMULATOR} urlkit.exe parents
    "http://host/a/b/c.htm")
if(NOT run_output STREQUAL "http://host/a/b/\nhttp://host/a/\nhttp://host/\n")
  message(FATAL_ERROR "urlkit.exe parents printed \"${run_output}\"")
endif()

run("urlkit.exe get {domain} from another folder" ${CMAKE_COMMAND} -E chdir ${WORK_DIR} ${EMULATOR}
    "${folder}/urlkit.exe" get "{domain} {tld}" "http://www.example.co.uk/")
if(NOT run_output STREQUAL "example.co.uk co.uk\n")
  message(FATAL_ERROR "urlkit.exe get {domain} {tld} printed \"${run_output}\"")
endif()

run("urllist.exe from the folder" ${CMAKE_COMMAND} -E chdir ${folder} ${EMULATOR} ${START_AND_CLOSE}
    urllist.exe)
if(NOT run_output STREQUAL "window: Form1\nexit code: 0\n")
  message(FATAL_ERROR "start_and_close printed \"${run_output}\"")
endif()
message(STATUS "${ZIP}: unpacked, urllist.exe showed its window and exited with 0, urlkit.exe ran and read the "
               "Public Suffix List beside it")
