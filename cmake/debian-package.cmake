# The Debian package (cpack -G DEB; scripts/package.sh builds it with the
# distribution's hardening flags). Debian wants more than a plain install:
# the man page compressed, the licence in the machine-readable copyright
# file instead of LICENSE, and the release history as changelog.gz. The
# staging script makes those changes to what cpack has installed.
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(RD_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(RD_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# The copyright file: the notice and the terms of LICENSE (packaging.cmake
# read them).
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-copyright.in
               ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)

set(CPACK_RD_DEBIAN_COPYRIGHT ${PROJECT_BINARY_DIR}/debian/copyright)
set(CPACK_RD_DEBIAN_CHANGELOG ${RD_CHANGELOG})
set(CPACK_RD_STRIP ${CMAKE_STRIP})
set(CPACK_RD_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_RD_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_RD_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-staging.cmake)
