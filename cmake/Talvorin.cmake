# talvorin_library(NAME [OBJECT] SOURCES ... DEPS ...)
# A library of ours: warnings as errors, the repository root on the include path so that
# headers are included as "platform/foundation/NSURL.h". OBJECT libraries are used for code that
# registers itself at load time, so that the linker never drops an unreferenced registration.
function(talvorin_library name)
  cmake_parse_arguments(ARG "OBJECT" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE talvorin_warnings)
endfunction()

# talvorin_test(NAME SOURCES ... DEPS ...): one GoogleTest executable, its tests known to CTest.
function(talvorin_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} talvorin_test_support GTest::gmock_main GTest::gtest GTest::gmock
                        talvorin_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TALVORIN_TEST_RESOURCES=${PROJECT_SOURCE_DIR}/tests/fixtures"
    TIMEOUT 120)
endfunction()
