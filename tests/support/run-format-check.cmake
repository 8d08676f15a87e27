# Fails when a tracked source file matching PATTERNS (a list of git path patterns) is not as the
# formatter COMMAND (a list, the files appended) would write it. Called by CTest with SOURCE_DIR,
# PATTERNS and COMMAND set.
cmake_policy(SET CMP0007 NEW)
if(NOT COMMAND)
  message(FATAL_ERROR "no formatter given (scripts/setup installs clang-format and npm)")
endif()
find_program(GIT git)
set(files)
if(GIT)
  execute_process(COMMAND "${GIT}" ls-files -- ${PATTERNS} WORKING_DIRECTORY "${SOURCE_DIR}"
    OUTPUT_VARIABLE listed RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0)
    string(REPLACE "\n" ";" files "${listed}")
  endif()
endif()
if(NOT GIT OR NOT rc EQUAL 0)
  # Not a git work tree: the files of the sources, without build trees and npm folders.
  foreach(pattern IN LISTS PATTERNS)
    file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${pattern}")
    list(FILTER found EXCLUDE REGEX "(^|/)(build[^/]*|node_modules)/")
    list(APPEND files ${found})
  endforeach()
endif()
list(FILTER files EXCLUDE REGEX "^$")
if(NOT files)
  message(FATAL_ERROR "no files match ${PATTERNS} in ${SOURCE_DIR}")
endif()
execute_process(COMMAND ${COMMAND} ${files} WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  list(JOIN COMMAND " " shown)
  message(FATAL_ERROR "files not formatted: `${shown} FILE` says which (fix with clang-format -i, "
    "or prettier --write with the same configuration)")
endif()
