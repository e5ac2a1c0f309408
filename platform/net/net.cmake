# The world table's sender (platform/net/, quinnet): libcurl and
# nlohmann-json, linked only into the game's entry point; without them the
# game is built without sending (scores_server then says so once).
find_package(CURL QUIET)
find_package(nlohmann_json 3 QUIET)
if(NOT CURL_FOUND OR NOT nlohmann_json_FOUND)
  message(STATUS "libcurl or nlohmann-json not found: the game is built without sending to a world table")
  return()
endif()
file(GLOB QUINNET_SRC CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(quinnet STATIC ${QUINNET_SRC})
target_link_libraries(quinnet PUBLIC quinhost CURL::libcurl nlohmann_json::nlohmann_json Threads::Threads)
