# Cross-compiles recdrop for 64-bit Windows with mingw-w64 (the POSIX
# threads variant of the compiler), linked statically so that the program
# needs no DLL beyond those of Windows itself.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   cmake --build build-win
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RD_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RD_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RD_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RD_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests of this build run under wine (tests/CMakeLists.txt).
