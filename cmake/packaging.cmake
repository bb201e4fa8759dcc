# Installation and packages. Only the program and its documentation are
# installed: the tools, helpers, tests and benchmarks stay in the build.
#
#   cmake --install build --prefix P   P/bin/recdrop, P/share/man/man1/recdrop.1
#   cd build && cpack -G DEB           recdrop_<version>_<arch>.deb, the same under /usr
#   cd build-win && cpack -G ZIP       recdrop-<version>-win64.zip (cmake/windows-package.cmake)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-package.cmake)
else()
  include(GNUInstallDirs)
  install(TARGETS recdrop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/recdrop.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME recdrop)
set(CPACK_PACKAGE_VENDOR "recdrop developers")
set(CPACK_PACKAGE_CONTACT "recdrop developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "removes damaged records from the data files of the QL417 ledger")
# One paragraph, lines of at most 72 characters as package tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "recdrop removes damaged 1024-byte records from the monthly data files"
  "of the QL417 revenue-and-expense ledger (rrrrW417.mm). Every record"
  "behind a removed one moves down one place and the file gets shorter;"
  "the removal cannot be undone. It coordinates with the ledger on other"
  "workstations through whole-file locks and asks whether to wait while"
  "a file is locked. On a terminal it draws its dialogs as on a text"
  "console; with its output redirected it prints plain lines.")
set(CPACK_STRIP_FILES ON)

# The project has no licence yet: nobody has been granted rights to it.
# A Debian package keeps its licence terms in /usr/share/doc/<package>/copyright;
# that file belongs to the package, not to a plain install, so a script that
# only cpack runs puts it in, and only for a DEB.
set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian-copyright.cmake)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
find_program(RD_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(RD_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()

include(CPack)
