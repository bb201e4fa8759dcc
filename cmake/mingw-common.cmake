# What the two Windows toolchain files share: the mingw-w64 compilers of the
# POSIX threads variant named by RD_MINGW_PREFIX, the target's own root for
# libraries and headers, and a static link, so that the program needs no
# DLL beyond those of Windows itself.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${RD_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RD_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RD_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
