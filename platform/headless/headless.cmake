# The headless backend, in every build: the tests, the Node runner and the
# score server's verifier run on it.
file(GLOB QUINHEADLESS_SRC CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(quinheadless STATIC ${QUINHEADLESS_SRC})
target_link_libraries(quinheadless PUBLIC quinhost quinpc)
