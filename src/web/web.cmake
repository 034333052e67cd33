# The WebAssembly build (emscripten), included by the top-level CMakeLists.txt
# in place of the native engines when the toolchain is emscripten's:
#
#   emcmake cmake -S . -B build-web && cmake --build build-web    (tools/build-web.sh does both)
#
# It makes, from the same sources:
#   BUILD/web/brenvar.js, brenvar.wasm          the portable engine (Asyncify), for any host
#   BUILD/web/brenvar-sab.js, brenvar-sab.wasm  the faster one, for a cross-origin isolated page
#   BUILD/web/engine-worker.js                  the worker that runs either (web/engine-worker.js)
#   BUILD/node/brenvar.js, brenvar.wasm         the engine as a node program on standard input and output
#   BUILD/node/engine-wasm                      that program as an executable, for tests and GUIs
#
# The input device (frontend/input_device.cpp: poll and read) is replaced by
# src/web/input_device_web.cpp and the JavaScript of src/web/input.js; the
# board/build.h switch takes the 64-bit paths (NATIVE_64BIT).

# emcc runs node, which finds Debian's emscripten modules (acorn) only here.
if(NOT DEFINED ENV{NODE_PATH} AND EXISTS /usr/share/nodejs)
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
find_program(BRENVAR_NODE NAMES node nodejs REQUIRED)

set(BRENVAR_WEB_SOURCES ${BRENVAR_SOURCES})
list(FILTER BRENVAR_WEB_SOURCES EXCLUDE REGEX ".*/src/frontend/input_device\\.cpp$")
list(APPEND BRENVAR_WEB_SOURCES ${CMAKE_SOURCE_DIR}/src/frontend/main.cpp ${CMAKE_SOURCE_DIR}/src/web/input_device_web.cpp)

# The engine's objects are compiled once for all three programs: only the
# link differs. The search stops by an exception; the Asyncify engine needs
# emscripten's JavaScript exceptions (Asyncify cannot unwind WebAssembly's
# own), and so the objects are compiled for them.
add_library(brenvar_web_objects OBJECT ${BRENVAR_WEB_SOURCES})
target_include_directories(brenvar_web_objects PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(brenvar_web_objects PRIVATE ${BRENVAR_WARNINGS} -O3 -flto -fexceptions)

set(BRENVAR_WEB_JS ${CMAKE_SOURCE_DIR}/src/web/input.js)
set(BRENVAR_WEB_LINK
  -O3 -flto -fexceptions
  --js-library=${BRENVAR_WEB_JS}
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s EXIT_RUNTIME=1")

# brenvar_web_program(<target> <directory> <output name> <link options...>)
function(brenvar_web_program target dir name)
  add_executable(${target} $<TARGET_OBJECTS:brenvar_web_objects>)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${dir}
    LINK_DEPENDS "${BRENVAR_WEB_JS};${CMAKE_SOURCE_DIR}/src/web/node_pre.js")
  target_link_options(${target} PRIVATE ${BRENVAR_WEB_LINK} ${ARGN})
endfunction()

# Asyncify suspends the program inside brenvar_input_wait, the one import
# that waits, and instruments every function that may be on the stack then.
# The clock never suspends (its library code makes an indirect call, which
# Asyncify would otherwise take for one that may): so the capture search,
# which reads the clock but does not hear the input (HEAR_IN_CAPTURE_SEARCH,
# search/nodes.h), stays as it is, and fast.
set(BRENVAR_ASYNCIFY
  "SHELL:-s ASYNCIFY=1"
  "SHELL:-s ASYNCIFY_IMPORTS=['brenvar_input_wait']"
  "SHELL:-s ASYNCIFY_REMOVE=['std::__2::chrono::*']"
  "SHELL:-s ASYNCIFY_STACK_SIZE=65536")

brenvar_web_program(brenvar-web web brenvar
  ${BRENVAR_ASYNCIFY}
  "SHELL:-s ENVIRONMENT=web,worker"
  "SHELL:-s FORCE_FILESYSTEM=1"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS']")
brenvar_web_program(brenvar-web-sab web brenvar-sab
  "SHELL:-s ENVIRONMENT=worker"
  "SHELL:-s FORCE_FILESYSTEM=1"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS']")
# The node program reads and writes the real file system (a book in the
# working directory, "Book File").
brenvar_web_program(brenvar-node node brenvar
  ${BRENVAR_ASYNCIFY}
  "SHELL:-s ENVIRONMENT=node"
  "SHELL:-s NODERAWFS=1"
  --pre-js=${CMAKE_SOURCE_DIR}/src/web/node_pre.js)

# The worker beside the engines, and the node program as an executable.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/web/engine-worker.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/engine-worker.js ${CMAKE_BINARY_DIR}/web/engine-worker.js
  DEPENDS ${CMAKE_SOURCE_DIR}/web/engine-worker.js)
add_custom_target(brenvar-web-worker ALL DEPENDS ${CMAKE_BINARY_DIR}/web/engine-worker.js)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/node)
file(WRITE ${CMAKE_BINARY_DIR}/node/engine-wasm
  "#!/bin/sh\n"
  "# The WebAssembly engine as a program: standard input and output, exit status.\n"
  "# node 18 and later need --no-experimental-fetch: with fetch defined, emscripten's\n"
  "# loader would fetch the .wasm file instead of reading it.\n"
  "# (A link to this file works too: brenvar.js is found beside the file itself.)\n"
  "BRENVAR_PROGRAM=\"$0\" exec \"${BRENVAR_NODE}\" --no-experimental-fetch \"$(dirname \"$(readlink -f \"$0\")\")/brenvar.js\" \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/node/engine-wasm PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
