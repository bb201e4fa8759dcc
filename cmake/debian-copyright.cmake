# Run by cpack while it stages a package: a DEB gets the copyright file.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(INSTALL ${CMAKE_CURRENT_LIST_DIR}/debian-copyright
       DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/recdrop"
       RENAME copyright)
endif()
