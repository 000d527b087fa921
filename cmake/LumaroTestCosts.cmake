# The approximate run time of each test (testing/test-costs.txt), given to
# ctest as the tests' COST so that a parallel run starts the slowest first
# even in a fresh tree. Once a tree has run its tests, ctest's own
# measurements (Testing/Temporary/CTestCostData.txt) take over.
# scripts/test-costs.sh writes the table again from a tree's measurements.

set(LM_TEST_COSTS ${PROJECT_SOURCE_DIR}/testing/test-costs.txt)

# lm_finish_test_costs(): called once, after every folder. The properties are
# set by a script that ctest reads after every folder's tests are declared
# (the test script of a last, empty folder), as a folder's own properties
# reach only its own tests.
function(lm_finish_test_costs)
  if(NOT LM_RUN_TESTS AND NOT LM_BENCH)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LM_TEST_COSTS})
  file(STRINGS ${LM_TEST_COSTS} lines REGEX "^[^#]")
  set(script "")
  foreach(line ${lines})
    if(line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+([0-9.]+)$" AND CMAKE_MATCH_1 STREQUAL LM_BUILD)
      string(APPEND script "set_tests_properties([=[${CMAKE_MATCH_2}]=] PROPERTIES COST ${CMAKE_MATCH_3})\n")
    endif()
  endforeach()
  set(dir ${CMAKE_BINARY_DIR}/test-costs)
  file(WRITE ${dir}/costs.cmake "${script}")
  file(WRITE ${dir}/src/CMakeLists.txt
       "set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${dir}/costs.cmake)\n")
  add_subdirectory(${dir}/src ${dir}/bin)
endfunction()
