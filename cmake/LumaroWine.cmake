# Windows tests run under the 64-bit Wine loader through the cross-compiling
# emulator: testing/wine/wine-run gives each test executable its own copy of
# a template prefix, its own Xvfb display, a null ALSA device and a time limit.

set(LM_WINE_LOADER /usr/lib/wine/wine64 CACHE FILEPATH "64-bit Wine loader")
set(LM_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(LM_WINE_TEMPLATE ${LM_WINE_DIR}/template)

if(LM_RUN_TESTS)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_SOURCE_DIR}/testing/wine/wine-run --wine-dir ${LM_WINE_DIR} --)
endif()

function(lm_finish_wine_setup)
  if(NOT LM_RUN_TESTS)
    return()
  endif()
  get_property(servers GLOBAL PROPERTY LM_COM_SERVERS)
  set(lines "")
  foreach(t ${servers})
    string(APPEND lines "$<TARGET_FILE:${t}>\n")
  endforeach()
  file(GENERATE OUTPUT ${LM_WINE_DIR}/com-servers.txt CONTENT "${lines}")
  # Builds (or refreshes) the template prefix and registers the COM servers.
  add_test(NAME wine.prefix
           COMMAND ${CMAKE_SOURCE_DIR}/testing/wine/prefix-setup
                   --wine-dir ${LM_WINE_DIR} --servers ${LM_WINE_DIR}/com-servers.txt)
  set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine_prefix
                       TIMEOUT 300 LABELS wine RESOURCE_LOCK wine_template)
endfunction()
