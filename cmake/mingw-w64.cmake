# Cross-compiles recdrop for 64-bit Windows with mingw-w64 (the POSIX
# threads variant of the compiler), linked statically so that the program
# needs no DLL beyond those of Windows itself.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   cmake --build build-win
#
# The tests of this build run under wine (tests/CMakeLists.txt).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(RD_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
