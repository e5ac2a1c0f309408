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

# The game's side (platform/net/): the sender's reading of the answers, and
# end to end a live game on Xvfb sending its replay to the server.
if(TARGET quinnet)
  add_executable(quinsubmittests ${CMAKE_SOURCE_DIR}/tests/server/test_submit.cpp ${CMAKE_SOURCE_DIR}/tests/harness.cpp)
  target_include_directories(quinsubmittests PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(quinsubmittests PRIVATE quinnet PkgConfig::HTTPLIB nlohmann_json::nlohmann_json
                        GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(quinsubmittests PRIVATE
    QUIN_SCORES_BIN="$<TARGET_FILE:quintrel-scores>"
    QUIN_BIN="$<TARGET_FILE:quintrel>"
    QUIN_DATA_DIR="${CMAKE_BINARY_DIR}/data")
  add_dependencies(quinsubmittests quintrel-scores quintrel)
  gtest_discover_tests(quinsubmittests TEST_PREFIX "scores." TEST_FILTER "Window*" PROPERTIES COST 1000 TIMEOUT 600
                       LABELS "scores;live" DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(quinsubmittests TEST_PREFIX "scores." TEST_FILTER "-Window*" PROPERTIES TIMEOUT 300
                       LABELS scores DISCOVERY_TIMEOUT 60)
endif()
