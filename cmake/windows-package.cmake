# The Windows program as a Windows user gets it: the version resource and
# the manifest built into recdrop.exe, and what the zip holds beside it
# (the Polish user's guide, the licence, the third-party notices).
#
#   cd build-win && cpack -G ZIP     recdrop-<version>-win64.zip
#   cd build-win32 && cpack -G ZIP   recdrop-<version>-win32.zip
#
# The texts are kept in the repository as UTF-8 with LF line ends
# (packaging/windows/*.in); the zip gets them with CR LF, which every
# Notepad shows, and the guide with a byte-order mark, so that its Polish
# letters show right whatever the system's code page.

set(RD_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/packaging/windows)
set(RD_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packaging)

set(RD_VERSION ${PROJECT_VERSION})
set(RD_VERSION_PARTS ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
foreach(part PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND RD_VERSION_PARTS 0)
  else()
    list(APPEND RD_VERSION_PARTS ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN RD_VERSION_PARTS "," RD_VERSION_COMMAS)
list(JOIN RD_VERSION_PARTS "." RD_VERSION_QUAD)
set(RD_DESCRIPTION "Usuwanie uszkodzonych rekordow z danych QL417")

# The resource: the cross build compiles it into recdrop.exe and fails
# when it is missing or holds no resources.
enable_language(RC)
set(RD_MANIFEST ${RD_PACKAGE_DIR}/recdrop.manifest)
configure_file(${RD_WINDOWS_DIR}/recdrop.manifest.in ${RD_MANIFEST} @ONLY)
configure_file(${RD_WINDOWS_DIR}/recdrop.rc.in ${RD_PACKAGE_DIR}/recdrop.rc @ONLY)
target_sources(recdrop PRIVATE ${RD_PACKAGE_DIR}/recdrop.rc)
set_property(SOURCE ${RD_PACKAGE_DIR}/recdrop.rc APPEND PROPERTY
             OBJECT_DEPENDS ${RD_MANIFEST})
add_custom_target(recdrop_resource_check ALL
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXE=$<TARGET_FILE:recdrop>
          -P ${PROJECT_SOURCE_DIR}/cmake/windows-resource-check.cmake
  VERBATIM)
add_dependencies(recdrop_resource_check recdrop)

# A text of the zip: the configured source with CR LF line ends, and with
# BOM a UTF-8 byte-order mark in front.
function(rd_windows_text source target)
  cmake_parse_arguments(ARG "BOM" "" "" ${ARGN})
  configure_file(${source} ${RD_PACKAGE_DIR}/${target}.lf @ONLY)
  file(READ ${RD_PACKAGE_DIR}/${target}.lf text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  if(ARG_BOM)
    string(ASCII 239 187 191 bom)
    string(PREPEND text "${bom}")
  endif()
  file(WRITE ${RD_PACKAGE_DIR}/${target} "${text}")
endfunction()

rd_windows_text(${RD_WINDOWS_DIR}/PRZECZYTAJ.TXT.in PRZECZYTAJ.TXT BOM)
rd_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.TXT)
rd_windows_text(${RD_WINDOWS_DIR}/INNE-LICENCJE.TXT.in INNE-LICENCJE.TXT)

# A Windows program lives in a folder of its own: the colours file is
# looked for beside the .exe, so the zip keeps the two side by side.
install(TARGETS recdrop RUNTIME DESTINATION .)
install(FILES ${RD_PACKAGE_DIR}/PRZECZYTAJ.TXT ${RD_PACKAGE_DIR}/LICENSE.TXT
              ${RD_PACKAGE_DIR}/INNE-LICENCJE.TXT
        DESTINATION .)
