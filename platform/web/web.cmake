# The WebAssembly build, configured with emcmake by ./web: the DOS program and
# the virtual PC as natively, linked with the libraries scripts/webdeps.sh made
# from Debian's sources (QUIN_WEBDEPS), into
#   quintrel-headless.js   the headless runner for Node, on the real file system
set(QUIN_WEBDEPS "" CACHE PATH "where scripts/webdeps.sh put include/ and lib/")
set(QUIN_WEBDATA "" CACHE PATH "the data set the page preloads")
set(QUIN_WEBOUT ${CMAKE_BINARY_DIR} CACHE PATH "where the runner and the page's files go")
if(NOT QUIN_WEBDEPS)
  message(FATAL_ERROR "QUIN_WEBDEPS is not set (./web sets it)")
endif()

# The layers as in the native build (cmake/layers.cmake), the machine on the
# libraries made for the browser.
include(cmake/layers.cmake)
target_include_directories(quinmachine PUBLIC ${QUIN_WEBDEPS}/include)
target_link_libraries(quinmachine PUBLIC
  ${QUIN_WEBDEPS}/lib/libnemuopl.a ${QUIN_WEBDEPS}/lib/libsamplerate.a
  ${QUIN_WEBDEPS}/lib/libpng16.a ${QUIN_WEBDEPS}/lib/libz.a)

# Both programs exit through exit(code), so the runtime must end with them.
set(QUIN_WEBLINK -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)

add_executable(quintrel-headless platform/entry/main.cpp platform/entry/nolive.cpp)
target_link_libraries(quintrel-headless PRIVATE quinprogram quinheadless)
# One file with the module inside, compiled at once: Node's loader would
# otherwise fetch the .wasm by its path as if from a server.
target_link_options(quintrel-headless PRIVATE ${QUIN_WEBLINK}
  -sNODERAWFS=1 -sENVIRONMENT=node -sSINGLE_FILE=1 -sWASM_ASYNC_COMPILATION=0)
set_target_properties(quintrel-headless PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${QUIN_WEBOUT})

