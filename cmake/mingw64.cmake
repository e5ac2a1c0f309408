# The cross compiler for Windows (64-bit), Debian's MinGW-w64: ./win configures
# with -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake, and the build takes its
# WIN32 branch (platform/win/win.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUIN_MINGW x86_64-w64-mingw32)
# The POSIX thread model's compilers by name, whichever one the system's
# alternative points at: std::thread needs them (the win32 model has none).
set(CMAKE_C_COMPILER ${QUIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUIN_MINGW}-windres)
# Libraries and headers from the MinGW tree and the ones scripts/windeps.sh
# made (QUIN_WINDEPS, added by win.cmake), never the build machine's own;
# programs (quintool, the shell) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUIN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
