# One helper adds each GoogleTest file as its own test program, registered with CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

# zb_add_test(<name> SOURCES <file>... [LIBS <target>...])
function(zb_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main zb_warnings)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
  target_compile_definitions(${name} PRIVATE
    ZB_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ZB_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
