# The web page's build: Debian's emscripten compiles the library to
# WebAssembly. Its own toolchain description, found through em-config,
# does the work; this adds what the page and Debian's packaging need.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE _em_root OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _em_rc ERROR_QUIET)
if(NOT _em_rc EQUAL 0 OR NOT EXISTS ${_em_root}/cmake/Modules/Platform/Emscripten.cmake)
  message(FATAL_ERROR "emscripten not found (em-config EMSCRIPTEN_ROOT): install the package emscripten")
endif()
include(${_em_root}/cmake/Modules/Platform/Emscripten.cmake)

# The library reports through exceptions, and the page catches them: every
# object is compiled for catching, so that destructors run while a throw
# unwinds, and the link brings the runtime for it.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# emcc runs its JavaScript tools (the optimizer after the link) with node
# and Debian's node-acorn, which lives in Debian's module folder; a node
# other than Debian's own does not look there.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
