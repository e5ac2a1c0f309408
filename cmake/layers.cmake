# The layers and rooms, each its own library, for the native build and the
# browser's alike (tests/layers/check keeps their includes pointing the right
# way; docs/house.md draws them):
#   quinos        platform/os/       the operating system's seam (POSIX; Windows)
#   quinmachine   platform/machine/  the virtual PC: clock, events, ports, BIOS,
#                                    memory, PIT, VGA, keyboard, mouse, runtime
#   quinsound     platform/sound/    the sound chain: OPL2, FM chip, DSP, DMA,
#                                    mixer, resampler stream, WAV writer
#   quinpc        platform/machine/board.cpp  the board: pc_reset powers the
#                                    machine on with its sound devices
#   quinformats   the program's file formats, with no machine under them: GD
#                 pictures and PD palettes (gfx/gdformat), the font's glyphs
#                 (gfx/font), the .dig scrambling (drivers/digfile); the
#                 program's and quintool's one copy
#   quinprogram   the DOS program: game/, gfx/, drivers/, effects/ but the
#                 formats; it sees the machine only through platform/pc.h
#   quinpng       platform/host/png.cpp, the one PNG writer (the host, quintool)
#   quinhost      platform/host/     the host's services: options, settings,
#                                    places, script, screenshots, gamepad, --record
#   quinview      platform/view/     the live view's helpers: placement, sharp
#                                    scaling, pacing, the rate follower
#   quinheadless  platform/headless/ the headless backend
#   quinnet       platform/net/      the world table's sender (libcurl), in the
#                                    native game's entry point only
#                                    (platform/net/net.cmake)
# Each build links the machine with its own copies of the libraries and puts
# its other backends (platform/<backend>/<backend>.cmake) and the entry point
# (platform/entry/) on top.
if(WIN32)
  set(QUINOS_SRC platform/os/windows.cpp)
else()
  set(QUINOS_SRC platform/os/posix.cpp)
endif()
add_library(quinos STATIC ${QUINOS_SRC})
target_include_directories(quinos PUBLIC ${CMAKE_SOURCE_DIR})

file(GLOB QUINMACHINE_SRC CONFIGURE_DEPENDS platform/machine/*.cpp)
list(REMOVE_ITEM QUINMACHINE_SRC ${CMAKE_SOURCE_DIR}/platform/machine/board.cpp)
add_library(quinmachine STATIC ${QUINMACHINE_SRC})
target_link_libraries(quinmachine PUBLIC quinos)

file(GLOB QUINSOUND_SRC CONFIGURE_DEPENDS platform/sound/*.cpp)
add_library(quinsound STATIC ${QUINSOUND_SRC})
target_link_libraries(quinsound PUBLIC quinmachine)

add_library(quinpc STATIC platform/machine/board.cpp)
target_link_libraries(quinpc PUBLIC quinmachine quinsound)

set(QUINFORMATS_SRC gfx/gdformat.cpp gfx/font.cpp drivers/digfile.cpp)
add_library(quinformats STATIC ${QUINFORMATS_SRC})
target_include_directories(quinformats PUBLIC ${CMAKE_SOURCE_DIR})

file(GLOB QUINPROGRAM_SRC CONFIGURE_DEPENDS game/*.cpp gfx/*.cpp drivers/*.cpp effects/*.cpp)
foreach(f ${QUINFORMATS_SRC})
  list(REMOVE_ITEM QUINPROGRAM_SRC ${CMAKE_SOURCE_DIR}/${f})
endforeach()
add_library(quinprogram STATIC ${QUINPROGRAM_SRC})
target_link_libraries(quinprogram PUBLIC quinformats quinpc)

add_library(quinpng STATIC platform/host/png.cpp)
target_include_directories(quinpng PUBLIC ${CMAKE_SOURCE_DIR})

file(GLOB QUINHOST_SRC CONFIGURE_DEPENDS platform/host/*.cpp)
list(REMOVE_ITEM QUINHOST_SRC ${CMAKE_SOURCE_DIR}/platform/host/png.cpp)
add_library(quinhost STATIC ${QUINHOST_SRC})
target_link_libraries(quinhost PUBLIC quinmachine quinpng)
# The version, from project(VERSION), for --version.
set_source_files_properties(platform/host/options.cpp PROPERTIES
  COMPILE_DEFINITIONS "QUIN_VERSION=\"${PROJECT_VERSION}\"")

file(GLOB QUINVIEW_SRC CONFIGURE_DEPENDS platform/view/*.cpp)
# The text screen's font, built in from its source (assets/textmode/font.txt).
file(READ ${CMAKE_SOURCE_DIR}/assets/textmode/font.txt QUIN_TEXTFONT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/textmode/font.txt)
configure_file(platform/view/textfont.cpp.in ${CMAKE_BINARY_DIR}/gen/textfont.cpp @ONLY)
add_library(quinview STATIC ${QUINVIEW_SRC} ${CMAKE_BINARY_DIR}/gen/textfont.cpp)
target_include_directories(quinview PUBLIC ${CMAKE_SOURCE_DIR})
# The window's picture in software is made 70 times a second: vectorised.
set_source_files_properties(platform/view/sharpscale.cpp PROPERTIES COMPILE_OPTIONS -O3)

include(platform/headless/headless.cmake)
