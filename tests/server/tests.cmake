# The score server's tests (included from server/server.cmake): its readers,
# and the server itself on a free loopback port with a fresh database, SQLite
# and (where PostgreSQL is installed) a scratch PostgreSQL cluster.
if(NOT TARGET GTest::gtest)
  find_package(GTest QUIET)
endif()
if(NOT GTest_FOUND AND NOT TARGET GTest::gtest)
  return()
endif()
add_executable(quinscorestests ${CMAKE_SOURCE_DIR}/tests/server/test_scores.cpp ${CMAKE_SOURCE_DIR}/tests/server/test_upload.cpp)
target_link_libraries(quinscorestests PRIVATE quinscoresread PkgConfig::HTTPLIB nlohmann_json::nlohmann_json
                      GTest::gtest GTest::gtest_main Threads::Threads)
target_compile_definitions(quinscorestests PRIVATE
  QUIN_SCORES_BIN="$<TARGET_FILE:quintrel-scores>"
  QUIN_BIN="$<TARGET_FILE:quintrel>"
  QUIN_DATA_DIR="${CMAKE_BINARY_DIR}/data"
  QUIN_FAKE_VERIFIER="${CMAKE_SOURCE_DIR}/tests/server/fakeverifier")
add_dependencies(quinscorestests quintrel-scores quintrel)
include(GoogleTest)
gtest_discover_tests(quinscorestests TEST_PREFIX "scores." PROPERTIES TIMEOUT 300 LABELS scores DISCOVERY_TIMEOUT 60)
