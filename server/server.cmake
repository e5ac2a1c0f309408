# quintrel-scores, the world high-score table (server/, docs/scores.md): built
# when cpp-httplib, nlohmann-json and SQLite are installed (scripts/deps.sh
# scores), with PostgreSQL through libpqxx when that is installed too.
pkg_check_modules(HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
find_package(nlohmann_json 3 QUIET)
find_package(SQLite3 QUIET)
if(NOT HTTPLIB_FOUND OR NOT nlohmann_json_FOUND OR NOT SQLite3_FOUND)
  message(STATUS "cpp-httplib, nlohmann-json or SQLite not found: quintrel-scores is not built")
  return()
endif()
pkg_check_modules(PQXX QUIET IMPORTED_TARGET libpqxx)

# The readers of what the server is sent (also the fuzz target's).
add_library(quinscoresread STATIC ${CMAKE_SOURCE_DIR}/server/upload.cpp)
target_include_directories(quinscoresread PUBLIC ${CMAKE_SOURCE_DIR})

add_library(quinscoresdb STATIC ${CMAKE_SOURCE_DIR}/server/store_sqlite.cpp ${CMAKE_SOURCE_DIR}/server/store_pg.cpp
            ${CMAKE_SOURCE_DIR}/server/verify.cpp)
target_link_libraries(quinscoresdb PUBLIC quinscoresread SQLite::SQLite3 Threads::Threads)
if(PQXX_FOUND)
  target_link_libraries(quinscoresdb PUBLIC PkgConfig::PQXX)
  target_compile_definitions(quinscoresdb PRIVATE QUIN_POSTGRES=1)
else()
  message(STATUS "libpqxx not found: quintrel-scores keeps its table in SQLite only")
endif()

add_executable(quintrel-scores ${CMAKE_SOURCE_DIR}/server/main.cpp)
target_link_libraries(quintrel-scores PRIVATE quinscoresdb PkgConfig::HTTPLIB nlohmann_json::nlohmann_json)
target_compile_definitions(quintrel-scores PRIVATE QUIN_VERSION="${PROJECT_VERSION}")
set_target_properties(quintrel-scores PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The verifier it runs by default is the quintrel beside it.
add_dependencies(quintrel-scores quintrel)

if(EXISTS ${CMAKE_SOURCE_DIR}/tests/server/tests.cmake)
  include(${CMAKE_SOURCE_DIR}/tests/server/tests.cmake)
endif()
