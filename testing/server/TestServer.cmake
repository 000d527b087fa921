# lm_test_uses_server(<test>): the test talks to the test server program that
# the fixture test_server runs for this build tree (Windows tests under Wine,
# which cannot start a Linux program themselves). The test finds its control
# port through LM_TEST_SERVER_INFO (lmtest/TestServer.h).
function(lm_test_uses_server test)
  if(NOT LM_RUN_TESTS OR NOT LM_WINDOWS)
    return()
  endif()
  set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED test_server)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
               "LM_TEST_SERVER_INFO=${CMAKE_BINARY_DIR}/testing/server/fixture/control.port")
endfunction()
