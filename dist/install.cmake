# What `cmake --install` puts where (--prefix and DESTDIR honoured). The
# binary finds the data set at ../share/quintrel95 beside its bin/ directory,
# so every path below keeps that layout.
install(TARGETS quintrel RUNTIME DESTINATION bin)
if(QUIN_DATA)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION share/quintrel95
          FILES_MATCHING PATTERN "*.gd" PATTERN "*.pd" PATTERN "*.dig")
  foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/quintrel95.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
install(FILES ${CMAKE_SOURCE_DIR}/dist/quintrel95.desktop DESTINATION share/applications)
# The manual and the metainfo carry the version of project(VERSION), as
# --version does.
configure_file(${CMAKE_SOURCE_DIR}/dist/quintrel95.metainfo.xml.in ${CMAKE_BINARY_DIR}/dist/quintrel95.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/quintrel.6.in ${CMAKE_BINARY_DIR}/dist/quintrel.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/quintrel95.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/dist/quintrel.6 DESTINATION share/man/man6)
# The world table's server, when it is built (server/server.cmake), beside the
# game it verifies with, and how to run it (docs/scores.md). ./play builds the
# game alone: an install after it leaves the server out (OPTIONAL) rather than
# stopping half-way.
if(TARGET quintrel-scores)
  install(TARGETS quintrel-scores RUNTIME DESTINATION bin OPTIONAL)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/scores.md DESTINATION share/doc/quintrel95)
endif()
