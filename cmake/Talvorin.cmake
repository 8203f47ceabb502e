# talvorin_library(NAME [LOAD_TIME] SOURCES ... DEPS ...)
# A library of ours: warnings as errors, the repository root on the include path so that
# headers are included as "platform/foundation/NSURL.h".
# LOAD_TIME marks a library with load-time registrations (classes, modules) that nothing refers
# to by symbol: every consumer links the whole archive, so that the linker never drops one.
function(talvorin_library name)
  cmake_parse_arguments(ARG "LOAD_TIME" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_LOAD_TIME)
    set(archive ${name}_archive)
    add_library(${archive} STATIC ${ARG_SOURCES})
    target_include_directories(${archive} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${archive} PUBLIC ${ARG_DEPS} PRIVATE talvorin_warnings)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${archive}>")
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE talvorin_warnings)
  endif()
endfunction()

# talvorin_test(NAME SOURCES ... DEPS ...): one GoogleTest executable, its tests known to CTest.
function(talvorin_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} talvorin_test_support GTest::gmock_main GTest::gtest GTest::gmock
                        talvorin_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TALVORIN_TEST_RESOURCES=${PROJECT_SOURCE_DIR}/tests/fixtures"
    TIMEOUT 300)
endfunction()
