# The web zip as a user gets it: exactly its files, unpacked into a new
# folder, and the module in it at work under node. Run as a CTest test with
# -P:
#   -DZIP=<urllist-web-x.y.z.zip> -DVERSION -DWORK_DIR -DNODE=<node> -DCHECK=<check_unpacked.mjs>
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../RunStep.cmake)

zip_holds(${ZIP} LICENSE.txt THIRD-PARTY.txt app.js engine.js icon.svg index.html style.css sw.js urllist.js
          urllist.wasm worker.js)

set(folder "${WORK_DIR}/site/urllist")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${folder})
run("unpacking" ${CMAKE_COMMAND} -E chdir ${folder} ${CMAKE_COMMAND} -E tar xf ${ZIP})

file(READ ${folder}/index.html page)
if(NOT page MATCHES "urllist ${VERSION} ")
  message(FATAL_ERROR "index.html does not name version ${VERSION}")
endif()
# What the page loads must all be in the folder, under the names it uses.
foreach(name app.js style.css icon.svg)
  if(NOT page MATCHES "\"${name}\"")
    message(FATAL_ERROR "index.html does not load ${name}")
  endif()
endforeach()

run("the module from the folder" ${NODE} ${CHECK} ${folder} "http://host/a/b/c.htm" "no-url" "https://[::1]:8080/x/")
if(NOT run_output STREQUAL "http://host/a/b/\nhttp://host/a/\nhttp://host/\n\n\nhttps://[::1]:8080/\n")
  message(FATAL_ERROR "the module listed \"${run_output}\"")
endif()
message(STATUS "${ZIP}: its files unpacked, and the module in them lists")
