# Shared by the Windows toolchain files: whether the tests of a cross build
# can be built and run. They need GoogleTest's sources (Debian's googletest
# package) and wine on PATH; without either, the tests are switched off
# with one message and the program alone is built. A choice given on the
# command line (-DBUILD_TESTING=..., -DRD_TESTS=...) is kept.
if(NOT DEFINED CACHE{RD_TESTS} AND NOT DEFINED CACHE{BUILD_TESTING})
  set(rd_missing "")
  find_program(RD_WINE_ON_PATH wine NO_DEFAULT_PATH PATHS ENV PATH
               NO_CACHE)
  if(NOT RD_WINE_ON_PATH)
    list(APPEND rd_missing "wine on PATH")
  endif()
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    list(APPEND rd_missing "GoogleTest's sources at /usr/src/googletest")
  endif()
  if(rd_missing)
    list(JOIN rd_missing " and " rd_missing)
    message(STATUS "Windows tests switched off: no ${rd_missing} "
                   "(scripts/test-windows.sh installs them and turns them on)")
    set(RD_TESTS OFF CACHE BOOL "Build the tests")
    set(BUILD_TESTING OFF CACHE BOOL "Build the tests")
  endif()
endif()
