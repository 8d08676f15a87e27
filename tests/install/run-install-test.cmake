# Installs the build tree into a folder of its own, builds the outside project against it and
# runs it on a fixture. Called by CTest with BUILD_DIR, SOURCE_DIR, WORK_DIR, BIB and FLAGS
# (compiler and linker flags for the outside project) set.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run("install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(installed bin/norvane bin/zelbib lib/libnorvane.so lib/norvane/plugins/libImportBibTeX.so
        include/zelbibtex/file.h lib/libzelbibtex.a lib/cmake/zelbibtex/zelbibtexConfig.cmake)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

# zelbibtex: its public headers only, and no build-only target (warning flags) in its package.
file(GLOB headers RELATIVE "${prefix}/include/zelbibtex" "${prefix}/include/zelbibtex/*")
list(SORT headers)
set(public author.h base.h entry.h fieldstorage.h file.h nodepool.h readabletext.h value.h
  valuepart.h)
if(NOT headers STREQUAL public)
  message(FATAL_ERROR "installed zelbibtex headers: ${headers}; expected: ${public}")
endif()
file(GLOB package_files "${prefix}/lib/cmake/zelbibtex/*.cmake")
foreach(f IN LISTS package_files)
  file(READ "${f}" text)
  if(text MATCHES "zb_warnings")
    message(FATAL_ERROR "the zelbibtex package names the build-only zb_warnings: ${f}")
  endif()
endforeach()
run("zelbib names" "${prefix}/bin/zelbib" names "Hale, Jr., Owen")
if(NOT last_output MATCHES "\"Hale\"")
  message(FATAL_ERROR "unexpected output of the installed zelbib:\n${last_output}")
endif()

# The installed command line finds the installed plug-in by itself.
run("norvane plugins" "${prefix}/bin/norvane" plugins)
if(NOT last_output MATCHES "(^|\n)BibTeX\n")
  message(FATAL_ERROR "the installed norvane does not list BibTeX:\n${last_output}")
endif()

run("configure" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run("build" "${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
run("list_keys" "${WORK_DIR}/build/list_keys" "${BIB}")
if(NOT last_output MATCHES "^doe2014: On Graphs\n")
  message(FATAL_ERROR "unexpected output of list_keys:\n${last_output}")
endif()
