# Compiler and linker settings of each build flavour.

if(LM_WINDOWS)
  # The programs are ANSI builds; the product targets Windows XP-era APIs but
  # is compiled against the Windows 7 headers so newer calls stay available.
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0800 NOMINMAX STRICT)
  add_compile_options(-Wall -Wno-unknown-pragmas)
  # DWARF 4: Wine's symbol engine (dbghelp), which crash reports use, reads
  # DWARF 2 to 4 only.
  set(CMAKE_C_FLAGS_DEBUG "-O1 -gdwarf-4 -g1")
  set(CMAKE_CXX_FLAGS_DEBUG "-O1 -gdwarf-4 -g1")
  # The compiler cannot align Windows stack frames to 32 bytes, so 256-bit
  # values it spills must be moved with unaligned instructions.
  add_compile_options(-Wa,-muse-unaligned-vector-move)
  if(LM_BUILD STREQUAL "win32")
    # SSE arithmetic instead of the x87 unit, so single-precision code rounds
    # the same way as in the 64-bit build.
    add_compile_options(-msse2 -mfpmath=sse)
    # Frame-pointer chains, so the crash reporter's i386 stack walk reaches
    # the callers without unwind tables.
    add_compile_options(-fno-omit-frame-pointer)
  endif()
  # Every executable and module of one build in one folder, beside the shared
  # C++ runtime that all modules share.
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
      # libwinpthread lives in the sysroot, not in the compiler's folder.
      set(path /usr/${LM_MINGW_TRIPLE}/lib/${dll})
    endif()
    if(EXISTS "${path}")
      file(COPY "${path}" DESTINATION ${CMAKE_BINARY_DIR}/bin)
    endif()
  endforeach()
  # The resource compiler's preprocessor lists the scripts and headers that a
  # script includes, so that editing an included script rebuilds the scripts
  # that include it.
  set(CMAKE_RC_COMPILE_OBJECT
      "<CMAKE_RC_COMPILER> -O coff <DEFINES> <INCLUDES> <FLAGS> --preprocessor-arg=-MD --preprocessor-arg=-MT --preprocessor-arg=<OBJECT> --preprocessor-arg=-MF --preprocessor-arg=<DEP_FILE> <SOURCE> <OBJECT>")
  string(REGEX MATCH "^[^-]+" lm_arch "${LM_MINGW_TRIPLE}")
  set(LM_DEPS_PREFIX "${CMAKE_SOURCE_DIR}/build/deps/${lm_arch}/install"
      CACHE PATH "Cross-built libogg and libvorbis (scripts/build-deps.sh)")
elseif(LM_NATIVE)
  set(LM_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                  -fno-omit-frame-pointer)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter ${LM_SANITIZE}
                      -fsanitize=fuzzer-no-link)
  add_link_options(${LM_SANITIZE})
  set(CMAKE_C_FLAGS_DEBUG "-O1 -g")
  set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g")
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
elseif(LM_BENCH)
  add_compile_options(-Wall)
  set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
