# Runs test programs with the temporary folder pointed at an empty folder of their own, and fails
# when anything is left in it. Called by CTest with WORK_DIR, PROGRAMS (a list) and ARGUMENTS
# (a list, for each program) set.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
# Qt makes its runtime folder there when XDG_RUNTIME_DIR is unset; it is not a test's file.
set(ENV{XDG_RUNTIME_DIR} "${WORK_DIR}.runtime")
file(MAKE_DIRECTORY "$ENV{XDG_RUNTIME_DIR}")
file(CHMOD "$ENV{XDG_RUNTIME_DIR}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{TMPDIR} "${WORK_DIR}")
if(NOT PROGRAMS)
  message(FATAL_ERROR "no programs to run")
endif()
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND "${program}" ${ARGUMENTS} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} failed (${rc})")
  endif()
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
  if(left)
    message(FATAL_ERROR "${program} left files in the temporary folder: ${left}")
  endif()
endforeach()
