# The layers, each its own library, for the native build and the browser's
# alike (tests/layers/check keeps their includes pointing the right way):
#   quinprogram   the DOS program: game/, gfx/, drivers/, effects/; it sees
#                 the machine only through platform/pc.h
#   quinmachine   the virtual PC: platform/ without its backends
#   quinheadless  the headless backend, on the machine
# Each build links the machine with its own copies of the libraries and puts
# its other backends and the entry point (platform/entry/) on top.
file(GLOB QUINPROGRAM_SRC CONFIGURE_DEPENDS game/*.cpp gfx/*.cpp drivers/*.cpp effects/*.cpp)
add_library(quinprogram STATIC ${QUINPROGRAM_SRC})
target_link_libraries(quinprogram PUBLIC quinmachine)

file(GLOB QUINMACHINE_SRC CONFIGURE_DEPENDS platform/*.cpp)
add_library(quinmachine STATIC ${QUINMACHINE_SRC})
target_include_directories(quinmachine PUBLIC ${CMAKE_SOURCE_DIR})

file(GLOB QUINHEADLESS_SRC CONFIGURE_DEPENDS platform/headless/*.cpp)
add_library(quinheadless STATIC ${QUINHEADLESS_SRC})
target_link_libraries(quinheadless PUBLIC quinmachine)
