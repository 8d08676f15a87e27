# The ANTLR 2 runtime (position-independent archive, since it ends up in a plug-in) and the
# generator, which turns a .g grammar into C++ sources inside the build tree.
find_path(ANTLR2_INCLUDE_DIR antlr/CharScanner.hpp REQUIRED)
find_library(ANTLR2_PIC_LIBRARY NAMES antlr-pic REQUIRED)
find_package(Java COMPONENTS Runtime REQUIRED)
find_file(ANTLR2_JAR NAMES antlr.jar PATHS /usr/share/java REQUIRED)

add_library(antlr2_runtime STATIC IMPORTED GLOBAL)
set_target_properties(antlr2_runtime PROPERTIES
  IMPORTED_LOCATION "${ANTLR2_PIC_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${ANTLR2_INCLUDE_DIR}")

# antlr2_generate(<out-var> <grammar.g> <class>...)
# Runs the generator on <grammar.g> and sets <out-var> to the generated sources of the named
# recognisers (<class>.cpp) and headers (<class>.hpp, plus the token-type holder of each parser).
function(antlr2_generate out_var grammar)
  get_filename_component(grammar_abs "${grammar}" ABSOLUTE)
  get_filename_component(grammar_name "${grammar}" NAME_WE)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(outputs)
  foreach(cls IN LISTS ARGN)
    list(APPEND outputs "${out_dir}/${cls}.cpp" "${out_dir}/${cls}.hpp")
    if(cls MATCHES "parser$")
      list(APPEND outputs "${out_dir}/${cls}TokenTypes.hpp")
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND "${Java_JAVA_EXECUTABLE}" -cp "${ANTLR2_JAR}" antlr.Tool -o "${out_dir}" "${grammar_abs}"
    DEPENDS "${grammar_abs}"
    COMMENT "Generating recognisers from ${grammar_name}.g"
    VERBATIM)
  set_source_files_properties(${outputs} PROPERTIES GENERATED TRUE COMPILE_OPTIONS "-w")
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
