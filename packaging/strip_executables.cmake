# Run by CPack on its staging folder before it packs it: strips the installed
# executables the way dh_strip does, which CPack's own stripping does not
# (it leaves the compiler's .comment section in).
set(bin "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin")
file(GLOB executables LIST_DIRECTORIES false "${bin}/*")
if(NOT executables)
  message(FATAL_ERROR "strip_executables: no executables in ${bin}")
endif()
foreach(executable ${executables})
  execute_process(
    COMMAND ${CPACK_VQX_STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded
            ${executable}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip_executables: strip ${executable} failed (${status})")
  endif()
endforeach()
