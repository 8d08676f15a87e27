# One helper adds each GoogleTest file as its own test program, registered with CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

# The large real bibliographies of the tests labelled shared-data.
set(ZB_SHARED_DATA_DIR "${PROJECT_SOURCE_DIR}/../shared/data" CACHE PATH
  "Folder of the large test bibliographies (tests labelled shared-data)")

# The programs that make files, for the test that they leave none behind (zb_add_leak_guard).
# A target of its own holds the list, so that the guard, a generator expression, also sees the
# programs added after it.
add_custom_target(zb_file_writing_tests)

# zb_add_test(<name> SOURCES <file>... [LIBS <target>...] [LABELS <label>...] [TIMEOUT <s>]
#             [WRITES_FILES] [SHARED_DATA])
#   WRITES_FILES  the program makes files (itself or through the programs it runs): the leak
#                 guard runs it too.
#   SHARED_DATA   its test suites named SharedData* read the large files of ../shared/data; they
#                 get the label shared-data, which `ctest -LE shared-data` leaves out.
function(zb_add_test name)
  cmake_parse_arguments(ARG "WRITES_FILES;SHARED_DATA" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main zb_warnings)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
  target_compile_definitions(${name} PRIVATE
    ZB_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ZB_SHARED_DATA_DIR="${ZB_SHARED_DATA_DIR}")
  if(ARG_WRITES_FILES)
    set_property(TARGET zb_file_writing_tests APPEND PROPERTY PROGRAMS "$<TARGET_FILE:${name}>")
  endif()
  set(properties)
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  set(filter)
  if(ARG_SHARED_DATA)
    set(filter TEST_FILTER "-SharedData*")
    set(labels shared-data ${ARG_LABELS})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "SharedData*"
      PROPERTIES LABELS "${labels}" ${properties})
  endif()
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(properties)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${filter} PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${filter})
  endif()
endfunction()

# zb_add_leak_guard(<test name>): runs every program added WRITES_FILES, the shared-data tests
# left out, with the temporary folder pointed at an empty one, and fails when anything is left.
function(zb_add_leak_guard name)
  add_test(NAME ${name}
    COMMAND "${CMAKE_COMMAND}" "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}"
      "-DPROGRAMS=$<GENEX_EVAL:$<TARGET_PROPERTY:zb_file_writing_tests,PROGRAMS>>"
      "-DARGUMENTS=--gtest_filter=-SharedData*"
      -P "${PROJECT_SOURCE_DIR}/tests/support/run-leaves-no-files.cmake")
endfunction()
