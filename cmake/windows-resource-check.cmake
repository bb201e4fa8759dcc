# Fails the Windows build when recdrop.exe holds no resources (the version
# and the manifest): cmake -DOBJDUMP=... -DEXE=... -P this file.
execute_process(COMMAND ${OBJDUMP} -h ${EXE} OUTPUT_VARIABLE sections
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT sections MATCHES "\\.rsrc")
  message(FATAL_ERROR "${EXE} holds no resource section (version, manifest)")
endif()
