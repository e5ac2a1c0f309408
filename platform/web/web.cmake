# The WebAssembly build, configured with emcmake by ./web: the DOS program and
# the virtual PC as natively, linked with the libraries scripts/webdeps.sh made
# from Debian's sources (QUIN_WEBDEPS), into
#   quintrel-headless.js   the headless runner for Node, on the real file system
#   quintrel.HASH.{js,wasm,data} and index.html: the page's program, with the
#                          data set (QUIN_WEBDATA), under names that carry their hash
set(QUIN_WEBDEPS "" CACHE PATH "where scripts/webdeps.sh put include/ and lib/")
set(QUIN_WEBDATA "" CACHE PATH "the data set the page preloads")
set(QUIN_WEBOUT ${CMAKE_BINARY_DIR} CACHE PATH "where the runner and the page's files go")
if(NOT QUIN_WEBDEPS)
  message(FATAL_ERROR "QUIN_WEBDEPS is not set (./web sets it)")
endif()

# The layers as in the native build (cmake/layers.cmake), the machine on the
# libraries made for the browser.
include(cmake/layers.cmake)
target_include_directories(quinsound PUBLIC ${QUIN_WEBDEPS}/include)
target_include_directories(quinpng PUBLIC ${QUIN_WEBDEPS}/include)
target_link_libraries(quinsound PUBLIC ${QUIN_WEBDEPS}/lib/libnemuopl.a)
target_link_libraries(quinpng PUBLIC ${QUIN_WEBDEPS}/lib/libpng16.a ${QUIN_WEBDEPS}/lib/libz.a)

# Both programs exit through exit(code), so the runtime must end with them.
set(QUIN_WEBLINK -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)

add_executable(quintrel-headless platform/entry/main.cpp platform/entry/nolive.cpp)
target_link_libraries(quintrel-headless PRIVATE quinprogram quinheadless)
# One file with the module inside, compiled at once: Node's loader would
# otherwise fetch the .wasm by its path as if from a server.
target_link_options(quintrel-headless PRIVATE ${QUIN_WEBLINK}
  -sNODERAWFS=1 -sENVIRONMENT=node -sSINGLE_FILE=1 -sWASM_ASYNC_COMPILATION=0)
set_target_properties(quintrel-headless PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${QUIN_WEBOUT})

# The page's program: the browser backend, its JavaScript library and page
# script, the data set preloaded into the virtual file system at /data.
file(GLOB QUINWEB_SRC CONFIGURE_DEPENDS platform/web/*.cpp)
add_library(quinweb STATIC ${QUINWEB_SRC})
target_link_libraries(quinweb PUBLIC quinhost quinview quinpc)
if(NOT QUIN_WEBDATA)
  message(FATAL_ERROR "QUIN_WEBDATA is not set (./web sets it)")
endif()
set(QUIN_WEBDIR ${CMAKE_SOURCE_DIR}/platform/web)
add_executable(quintrel platform/entry/main.cpp)
target_link_libraries(quintrel PRIVATE quinprogram quinheadless quinweb)
# The waits unwind to the browser and rewind after (Asyncify); only web_sleep,
# web_ended and the score file's hold (web_save_hold) suspend the program.
target_link_options(quintrel PRIVATE ${QUIN_WEBLINK}
  -sENVIRONMENT=web -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['web_sleep','web_ended','web_save_hold']" -sASYNCIFY_STACK_SIZE=65536
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_FUNCTIONS=['_main','_web_key','_web_text','_web_pointer','_web_motion','_web_button','_web_layout','_web_dump','_web_settings','_web_setting','_web_pad','_web_padgone','_web_record_kept','_web_replay_control','_web_replay_state']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS']"
  "SHELL:--js-library ${QUIN_WEBDIR}/web.js" "SHELL:--js-library ${QUIN_WEBDIR}/websave.js" "SHELL:--pre-js ${QUIN_WEBDIR}/page.js" "SHELL:--pre-js ${QUIN_WEBDIR}/pagepad.js"
  --preload-file ${QUIN_WEBDATA}@/data)
# Linked into the CMake tree; published into QUIN_WEBOUT under hashed names
# with the index.html that names them and the page's replays.js, which it
# loads (publish.cmake).
set_target_properties(quintrel PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page
  LINK_DEPENDS "${QUIN_WEBDIR}/web.js;${QUIN_WEBDIR}/websave.js;${QUIN_WEBDIR}/page.js;${QUIN_WEBDIR}/pagepad.js;${QUIN_WEBDIR}/index.html;${QUIN_WEBDIR}/options.js;${QUIN_WEBDIR}/submit.js;${QUIN_WEBDIR}/replays.js")
add_custom_command(TARGET quintrel POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_BINARY_DIR}/page -DTO=${QUIN_WEBOUT} -DHTML=${QUIN_WEBDIR}/index.html
          -P ${QUIN_WEBDIR}/publish.cmake)
