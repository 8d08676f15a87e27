# Installs the build tree into a folder of its own, builds the outside plug-in against the
# installed norvane package and runs an import with it through the installed command. Called by
# CTest with BUILD_DIR, SOURCE_DIR, WORK_DIR and FLAGS (compiler and linker flags) set.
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
foreach(kept_out include/norvane/layout/fm3 include/norvane/io/xmlvalues.h include/norvane/cli)
  if(EXISTS "${prefix}/${kept_out}")
    message(FATAL_ERROR "installed, though no public header: ${kept_out}")
  endif()
endforeach()

run("configure" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_FLAGS=${FLAGS}"
    "-DCMAKE_MODULE_LINKER_FLAGS=${FLAGS}")
run("build" "${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
run("norvane plugins" "${prefix}/bin/norvane" --plugins "${WORK_DIR}/build" plugins)
if(NOT last_output MATCHES "(^|\n)Outside ring\n")
  message(FATAL_ERROR "the outside plug-in is not listed:\n${last_output}")
endif()
run("norvane import" "${prefix}/bin/norvane" --plugins "${WORK_DIR}/build"
    import "Outside ring" size=5 -o -)
if(NOT last_output MATCHES "\"nodes\": \\[0, 1, 2, 3, 4\\]")
  message(FATAL_ERROR "unexpected import:\n${last_output}")
endif()
# Installed beside the host's own plug-ins, the installed command finds it by itself.
run("install the plug-in" "${CMAKE_COMMAND}" --install "${WORK_DIR}/build")
run("norvane plugins" "${prefix}/bin/norvane" plugins)
if(NOT last_output MATCHES "(^|\n)Outside ring\n")
  message(FATAL_ERROR "the installed outside plug-in is not found:\n${last_output}")
endif()
