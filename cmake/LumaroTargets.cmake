# Helpers that every module folder uses to declare its tests, fuzz targets,
# benchmarks and COM servers.

include(CMakeParseArguments)

# Third-party libraries.
if(LM_WINDOWS)
  foreach(lib ogg vorbis vorbisenc)
    add_library(lm_dep_${lib} STATIC IMPORTED GLOBAL)
    set_target_properties(lm_dep_${lib} PROPERTIES
      IMPORTED_LOCATION ${LM_DEPS_PREFIX}/lib/lib${lib}.a
      INTERFACE_INCLUDE_DIRECTORIES ${LM_DEPS_PREFIX}/include)
  endforeach()
else()
  foreach(lib ogg vorbis vorbisenc)
    find_library(LM_${lib}_LIBRARY ${lib})
    if(LM_${lib}_LIBRARY)
      add_library(lm_dep_${lib} UNKNOWN IMPORTED GLOBAL)
      set_target_properties(lm_dep_${lib} PROPERTIES IMPORTED_LOCATION ${LM_${lib}_LIBRARY})
    endif()
  endforeach()
endif()
if(TARGET lm_dep_vorbis)
  add_library(lm::vorbis INTERFACE IMPORTED GLOBAL)
  target_link_libraries(lm::vorbis INTERFACE lm_dep_vorbisenc lm_dep_vorbis lm_dep_ogg)
endif()
if(NOT LM_WINDOWS)
  find_library(LM_GCRYPT_LIBRARY gcrypt)
  if(LM_GCRYPT_LIBRARY)
    add_library(lm::gcrypt UNKNOWN IMPORTED GLOBAL)
    set_target_properties(lm::gcrypt PROPERTIES IMPORTED_LOCATION ${LM_GCRYPT_LIBRARY})
  endif()
endif()

# lm_test(<name> SOURCES ... [LIBS ...] [OWN_MAIN] [TIMEOUT s]
#         [RESOURCE_LOCK ...] [LABELS ...] [ARGS ...] [PROPERTIES ...])
# A GoogleTest executable registered with ctest. Windows tests run under Wine
# through the cross-compiling emulator, each in its own copy of the template
# prefix and on its own X display. OWN_MAIN: the test brings main() itself.
#
# Test programs are unity builds: their sources are compiled in batches of
# eight, so each batch reads the headers once. A source that cannot share a
# batch (it defines a name that another file of the test defines too, or
# includes a header whose macros break the files after it) is left out of the
# batches, with a comment saying why, in the folder that declares the test:
#   set_source_files_properties(tests/Foo.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
function(lm_test name)
  if(NOT LM_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "OWN_MAIN" "TIMEOUT" "SOURCES;LIBS;RESOURCE_LOCK;LABELS;ARGS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  lm_unity_build(${name})
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} lm_test_main)
  endif()
  if(NOT LM_RUN_TESTS)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "LM_TEST_TIMEOUT=${T_TIMEOUT}")
  if(LM_WINDOWS)
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED wine_prefix)
    set_property(TEST ${name} APPEND PROPERTY LABELS wine)
  else()
    set_property(TEST ${name} APPEND PROPERTY LABELS native)
  endif()
  if(T_LABELS)
    set_property(TEST ${name} APPEND PROPERTY LABELS ${T_LABELS})
  endif()
  if(T_RESOURCE_LOCK)
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  if(T_PROPERTIES)
    set_tests_properties(${name} PROPERTIES ${T_PROPERTIES})
  endif()
endfunction()

# lm_unity_build(<target>): compiles the target's C++ sources in unity
# batches (see lm_test for the sources left out).
function(lm_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH)
endfunction()

# lm_fuzz(<name> SOURCES ... [LIBS ...] [CORPUS dir])
# A libFuzzer target (native build only), smoke-run by ctest for a few seconds
# over its seed corpus.
function(lm_fuzz name)
  if(NOT LM_NATIVE)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(args -runs=20000 -max_total_time=10 -timeout=10 -rss_limit_mb=2048)
  # libFuzzer adds the inputs it finds to the first folder: one in the build
  # tree, so that the seed corpus in the sources stays as committed.
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  file(MAKE_DIRECTORY ${corpus})
  if(F_CORPUS AND IS_DIRECTORY ${F_CORPUS})
    list(APPEND corpus ${F_CORPUS})
  endif()
  add_test(NAME ${name} COMMAND ${name} ${args} ${corpus})
  set_tests_properties(${name} PROPERTIES LABELS "native;fuzz" TIMEOUT 120)
endfunction()

# lm_bench(<name> SOURCES ... [LIBS ...] [ARGS ...])
# A Google Benchmark program (bench build only), run briefly by ctest as a
# smoke test; real measurements are run by hand.
function(lm_bench name)
  if(NOT LM_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;ARGS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.01 ${B_ARGS})
  set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT 300)
  set_property(GLOBAL APPEND PROPERTY LM_BENCHMARKS ${name})
endfunction()

# lm_finish_benchmarks(): the target "benchmarks", every benchmark program
# and what it links: what the bench build builds.
function(lm_finish_benchmarks)
  if(NOT LM_BENCH)
    return()
  endif()
  get_property(benchmarks GLOBAL PROPERTY LM_BENCHMARKS)
  add_custom_target(benchmarks)
  if(benchmarks)
    add_dependencies(benchmarks ${benchmarks})
  endif()
endfunction()

# lm_com_server(<target>)
# A COM in-process server (filter module, property pages, stand-in device)
# that the test prefix registers with regsvr32 before the Windows tests run.
function(lm_com_server target)
  set_property(GLOBAL APPEND PROPERTY LM_COM_SERVERS ${target})
endfunction()

# lm_add_subfolders(): adds every sub-folder of the current folder that has a
# CMakeLists.txt, in name order.
function(lm_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# lm_art(<target> SOURCE <program.cpp> DIR <folder> [COMMENT text])
# Pictures of a resource script, drawn at build time by a one-file program of
# the build machine that writes them with tools/art/ArtFiles.h: the program
# is built and run with <folder> as its argument. <target> stands for the
# drawing; <folder>/art.stamp is newer than every picture (for OBJECT_DEPENDS
# of a script that includes them).
function(lm_art target)
  cmake_parse_arguments(A "" "SOURCE;DIR;COMMENT" "" ${ARGN})
  find_program(LM_HOST_CXX NAMES clang++ c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(art_files ${PROJECT_SOURCE_DIR}/tools/art)
  add_custom_command(
    OUTPUT ${A_DIR}/art.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${A_DIR}
    COMMAND ${LM_HOST_CXX} -std=c++20 -O1 -I${art_files} -o ${A_DIR}/${target} ${A_SOURCE}
    COMMAND ${A_DIR}/${target} ${A_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${A_DIR}/art.stamp
    DEPENDS ${A_SOURCE} ${art_files}/ArtFiles.h
    COMMENT "${A_COMMENT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${A_DIR}/art.stamp)
endfunction()
