# The SDL2 window backend: the native build's live backend. X11 is optional:
# found, the window's X11 calls (all in platform/sdl/sdlx11.cpp: fitting the
# window where no window manager does, the error handlers for a window or
# display lost) are built in; not, that file builds its fallbacks and the
# window runs on whatever SDL offers (Wayland, another system).
find_package(SDL2 REQUIRED)
file(GLOB QUINSDL_SRC CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(quinsdl STATIC ${QUINSDL_SRC})
target_link_libraries(quinsdl PUBLIC quinhost quinview quinpc SDL2::SDL2 Threads::Threads)
find_package(X11 QUIET)
if(X11_FOUND)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/sdlx11.cpp PROPERTIES COMPILE_DEFINITIONS QUIN_X11=1)
  target_link_libraries(quinsdl PUBLIC X11::X11)
else()
  message(STATUS "X11 not found: the window is built without its X11 fitting and error handlers")
endif()
# libpulse, where it is (not in the Windows build): the window's own
# PulseAudio stream (platform/sdl/sdlpulse.cpp), SDL's audio where no server
# runs. Without it the stream is left out and SDL's audio plays everywhere.
if(NOT WIN32 AND NOT EMSCRIPTEN)
  pkg_check_modules(PULSE IMPORTED_TARGET libpulse)
endif()
if(PULSE_FOUND)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/sdlpulse.cpp PROPERTIES COMPILE_DEFINITIONS QUIN_PULSE=1)
  target_link_libraries(quinsdl PUBLIC PkgConfig::PULSE)
else()
  message(STATUS "libpulse not found: the window's sound goes through SDL's audio alone")
endif()
