# Cross-compiles recdrop for 32-bit Windows with mingw-w64 (the POSIX
# threads variant of the compiler), linked statically so that the program
# needs no DLL beyond those of Windows itself; for the old 32-bit stations.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
#   cmake --build build-win32
#
# The tests of this build run under wine's 32-bit side (tests/CMakeLists.txt).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(RD_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
