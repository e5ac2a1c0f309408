# The Windows build, configured by ./win with the MinGW-w64 cross compiler
# (cmake/mingw64.cmake): the same program with the same SDL2 window backend,
# linked with the libraries scripts/windeps.sh made from Debian's sources
# (QUIN_WINDEPS), statically, into one quintrel.exe that needs only the
# system's DLLs: a windowed program that writes to the console it was started
# from (console.cpp), with the icon quintool draws, the manifest and the
# version from project(VERSION). The data set is the native build's
# (QUIN_NATIVE, whose quintool draws the icon too); ./win puts both in the zip.
#
# quinwintests.exe: the Windows side of the OS seam, tested under Wine by
# tests/win/run (tests/win/*.cpp, on quinos alone).
set(QUIN_WINDEPS "" CACHE PATH "where scripts/windeps.sh put include/ and lib/")
set(QUIN_NATIVE "" CACHE PATH "the native build: its quintool and its data set")
if(NOT QUIN_WINDEPS OR NOT QUIN_NATIVE)
  message(FATAL_ERROR "QUIN_WINDEPS and QUIN_NATIVE are not set (./win sets them)")
endif()
enable_language(RC)
list(APPEND CMAKE_FIND_ROOT_PATH ${QUIN_WINDEPS})
list(APPEND CMAKE_PREFIX_PATH ${QUIN_WINDEPS})
find_package(Threads REQUIRED)
# Windows 7's API at most (SDL2 runs there); UTF-8 file names need the
# manifest's code page, which Windows 10 1903 and later honour.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)
# The C and C++ runtimes and the threads in the program, not beside it; no
# symbols (the zip is for players).
add_link_options(-static -s)

# The layers as in the native build (cmake/layers.cmake), the machine on the
# libraries made for Windows.
include(cmake/layers.cmake)
target_link_libraries(quinos PUBLIC shell32 ole32)
target_include_directories(quinsound PUBLIC ${QUIN_WINDEPS}/include)
target_include_directories(quinpng PUBLIC ${QUIN_WINDEPS}/include)
target_link_libraries(quinsound PUBLIC ${QUIN_WINDEPS}/lib/libnemuopl.a)
target_link_libraries(quinpng PUBLIC ${QUIN_WINDEPS}/lib/libpng16.a ${QUIN_WINDEPS}/lib/libz.a)
include(platform/sdl/sdl.cmake)

# The icon: the ship, as quintool draws it for the desktop, at the sizes the
# shell shows (16 and 32 in lists, 48 on the desktop, 256 in large views).
set(QUIN_WIN_ICON ${CMAKE_BINARY_DIR}/quintrel.ico)
set(QUIN_WIN_PNGS)
foreach(size 16 24 32 48 64 256)
  set(png ${CMAKE_BINARY_DIR}/icon/${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icon
    COMMAND ${QUIN_NATIVE}/quintool icon ${QUIN_NATIVE}/data ${size} ${png}
    DEPENDS ${QUIN_NATIVE}/quintool ${QUIN_NATIVE}/data/standard.pd
    VERBATIM)
  list(APPEND QUIN_WIN_PNGS ${png})
endforeach()
add_custom_command(OUTPUT ${QUIN_WIN_ICON}
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/mkico.sh ${QUIN_WIN_ICON} ${QUIN_WIN_PNGS}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/mkico.sh ${QUIN_WIN_PNGS}
  VERBATIM)

# The version, from project(VERSION), in the manifest and the file's properties.
set(QUIN_WIN_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(QUIN_WIN_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
set(QUIN_WIN_MANIFEST ${CMAKE_BINARY_DIR}/quintrel.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quintrel.manifest.in ${QUIN_WIN_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quintrel.rc.in ${CMAKE_BINARY_DIR}/quintrel.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/quintrel.rc PROPERTIES
  OBJECT_DEPENDS "${QUIN_WIN_ICON};${QUIN_WIN_MANIFEST}")

add_executable(quintrel WIN32 platform/entry/main.cpp ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_BINARY_DIR}/quintrel.rc)
target_link_libraries(quintrel PRIVATE quinprogram quinheadless quinsdl)
set_target_properties(quintrel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The seam's tests: a console program of its own, on the seam alone, with
# the game's manifest (so its fopen takes UTF-8 names as the game's does).
file(GLOB QUINWINTEST_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*.cpp)
if(QUINWINTEST_SRC)
  file(WRITE ${CMAKE_BINARY_DIR}/quinwintests.rc "1 24 \"${QUIN_WIN_MANIFEST}\"\n")
  set_source_files_properties(${CMAKE_BINARY_DIR}/quinwintests.rc PROPERTIES OBJECT_DEPENDS ${QUIN_WIN_MANIFEST})
  add_executable(quinwintests ${QUINWINTEST_SRC} ${CMAKE_BINARY_DIR}/quinwintests.rc)
  target_link_libraries(quinwintests PRIVATE quinos)
  set_target_properties(quinwintests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
