# Cross-compiles recdrop for 32-bit Windows with mingw-w64 (the POSIX
# threads variant of the compiler), linked statically so that the program
# needs no DLL beyond those of Windows itself; for the old 32-bit stations.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
#   cmake --build build-win32
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(RD_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${RD_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RD_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RD_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests of this build run under wine's 32-bit side (tests/CMakeLists.txt).
