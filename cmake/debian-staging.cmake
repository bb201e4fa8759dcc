# Run by cpack between installing into its staging folder and packing it:
# turns a DEB's files into Debian's form. Other generators keep the plain
# install.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_RD_DOCDIR}")

# gzip -9n: the best compression, no name or time stamp in the header, so
# the same files give the same package.
function(rd_gzip file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

# cpack has stripped the programs of their symbols; Debian's tools also take
# out the compiler's notes.
file(GLOB programs "${root}/${CPACK_RD_BINDIR}/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_RD_STRIP}" --remove-section=.comment
                          --remove-section=.note "${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip ${program} failed")
  endif()
endforeach()

file(GLOB pages "${root}/${CPACK_RD_MANDIR}/man*/*" "${root}/${CPACK_RD_MANDIR}/*/man*/*")
foreach(page IN LISTS pages)
  rd_gzip("${page}")
endforeach()

file(REMOVE "${doc}/LICENSE")
file(COPY_FILE "${CPACK_RD_DEBIAN_COPYRIGHT}" "${doc}/copyright")
file(COPY_FILE "${CPACK_RD_DEBIAN_CHANGELOG}" "${doc}/changelog")
rd_gzip("${doc}/changelog")
