# Installation and packages. Only the program and its documentation are
# installed: the tools, helpers, tests and benchmarks stay in the build.
#
#   cmake --install build --prefix P   P/bin/recdrop, P/share/man/man1/recdrop.1,
#                                      P/share/man/pl/man1/recdrop.1 (Polish),
#                                      P/share/doc/recdrop/README.md and LICENSE
#   bash scripts/package.sh            build-deb/recdrop_<version>_<arch>.deb: the
#                                      same under /usr, in Debian's form
#   cpack --config build/CPackSourceConfig.cmake
#                                      recdrop-<version>.tar.gz: the sources
#   cd build-win && cpack -G ZIP       recdrop-<version>-win64.zip (cmake/windows-package.cmake)

# The release history, newest first, in Debian's format; its newest entry
# gives the release date.
set(RD_CHANGELOG ${PROJECT_SOURCE_DIR}/cmake/debian-changelog)
file(STRINGS ${RD_CHANGELOG} rd_entry_head LIMIT_COUNT 1)
file(STRINGS ${RD_CHANGELOG} rd_entry_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT rd_entry_head MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(WARNING "The newest entry of ${RD_CHANGELOG} is not for version "
          "${PROJECT_VERSION}: ${rd_entry_head}")
endif()
set(rd_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(rd_month -1)
if(rd_entry_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  list(FIND rd_months ${CMAKE_MATCH_2} rd_month)
endif()
if(rd_month EQUAL -1)
  message(FATAL_ERROR "No date in the newest entry of ${RD_CHANGELOG}: "
          "${rd_entry_trailer}")
endif()
math(EXPR rd_month "${rd_month} + 1")
math(EXPR rd_day "${CMAKE_MATCH_1}")
foreach(part rd_month rd_day)
  if(${part} LESS 10)
    string(PREPEND ${part} 0)
  endif()
endforeach()
set(RD_RELEASE_DATE ${CMAKE_MATCH_3}-${rd_month}-${rd_day})

# The copyright notice of LICENSE (for the man page) and its terms as a
# paragraph of Debian's copyright file (each line indented, blank lines as
# " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE rd_license)
if(NOT rd_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n(.+)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) ...\" followed by its terms")
endif()
set(RD_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" RD_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" RD_LICENSE_TEXT "${RD_LICENSE_TEXT}")
string(REPLACE "\n" "\n " RD_LICENSE_TEXT " ${RD_LICENSE_TEXT}")

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-package.cmake)
else()
  include(GNUInstallDirs)
  # The man page carries the version and the release date.
  configure_file(${PROJECT_SOURCE_DIR}/man/recdrop.1.in
                 ${PROJECT_BINARY_DIR}/man/recdrop.1 @ONLY)
  # The Polish page too, in UTF-8 with the coding line that man's
  # preprocessor (preconv) reads.
  configure_file(${PROJECT_SOURCE_DIR}/man/pl/recdrop.1.in
                 ${PROJECT_BINARY_DIR}/man/pl/recdrop.1 @ONLY)
  install(TARGETS recdrop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/man/recdrop.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/man/pl/recdrop.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/pl/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the recdrop authors")
set(CPACK_PACKAGE_CONTACT "recdrop maintainers <maintainers@recdrop.invalid>")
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

# The source package: what the repository holds, none of the build folders
# (a Windows build keeps its wine prefix in its own), samples or editor
# files.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
# The patterns go through CPack's configuration file once more, so they
# spell special characters as classes ([.]) rather than with backslashes.
string(REGEX REPLACE "([.+*?()$|{}])" "[\\1]" rd_root "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
    "^${rd_root}/[.]git(/|$)"
    "^${rd_root}/build[^/]*/"
    "^${rd_root}/sample/"
    "[.]swp$" "~$")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/debian-package.cmake)
endif()

include(CPack)
