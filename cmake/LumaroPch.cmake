# Precompiled headers of the Windows builds, chosen per target family in this
# one place. (The native builds parse no <windows.h>: GoogleTest's header,
# about a second per unit, in some fifty unity batches is not worth it.)
#
# lm_precompile_headers() runs once, at the end of the configuration. Every
# C++ target of the project gets the header set of its family, found from
# what it links, directly or through the targets it links:
#   framework  platform_mfc: the application framework layer
#   filters    platform_dshow: the filter base layer
#   windows    platform_atl, or a Windows import library that the target
#              links itself: <windows.h>
#   portable   anything else: no set
# and GoogleTest's header as well when it links GoogleTest. Targets of one
# set built with the same flags share one precompiled header, compiled once
# by a small host target; targets with flags of their own (definitions such
# as _AFXEXT, options such as -O2) share one per set and flags. A group of
# targets with fewer than two translation units between them gets none.
#
# A source that must come before the set (it defines a macro that the
# headers read, such as CINTERFACE) opts out in the folder of its target:
#   set_source_files_properties(x.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
# GCC checks each use and falls back to the plain headers when the flags
# differ; -Winvalid-pch (added by CMake) reports it.

# The header sets: what nearly every unit of the family includes, and
# nothing that only some of them want (<afxcmn.h> brings the rich edit
# control's macros, such as SF_TEXT). Sockets come before <windows.h>, as
# <winsock2.h> asks.
set(LM_PCH_WINDOWS <winsock2.h> <windows.h> <string> <vector> <map> <memory> <functional> <algorithm>)
set(LM_PCH_FRAMEWORK ${LM_PCH_WINDOWS} <afxwin.h>)
set(LM_PCH_FILTERS ${LM_PCH_WINDOWS} <lmdshow/BaseClasses.h>)
set(LM_PCH_TEST <gtest/gtest.h>)

# Windows import libraries that mark a target as one that includes <windows.h>.
set(LM_PCH_WINDOWS_LIBS kernel32 user32 gdi32 advapi32 ole32 oleaut32 uuid shell32 comctl32
    comdlg32 ws2_32 winmm version dbghelp crypt32 rpcrt4 shlwapi wininet strmiids)

# The targets of a folder and its sub-folders.
function(_lm_pch_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _lm_pch_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# What a target links for compiling: its own link libraries and, through
# them, their interface link libraries (names of targets and libraries).
function(_lm_pch_closure target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(seen "")
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<" OR item IN_LIST seen)
      continue()
    endif()
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND queue ${next})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The flags that decide whether two targets can share a precompiled header:
# definitions and options of the target, its folder and what it links.
function(_lm_pch_flags target closure out)
  get_target_property(dir ${target} SOURCE_DIR)
  set(flags "")
  set(props COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS CXX_STANDARD CXX_EXTENSIONS
            CXX_VISIBILITY_PRESET)
  if(CMAKE_CXX_COMPILE_OPTIONS_PIC)
    list(APPEND props POSITION_INDEPENDENT_CODE)
  endif()
  foreach(p ${props})
    get_target_property(v ${target} ${p})
    if(v)
      list(APPEND flags "${p}=${v}")
    endif()
  endforeach()
  foreach(p COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_directory_property(v DIRECTORY ${dir} ${p})
    if(v)
      list(APPEND flags "dir-${p}=${v}")
    endif()
  endforeach()
  foreach(item ${closure})
    if(TARGET ${item})
      foreach(p INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_POSITION_INDEPENDENT_CODE)
        get_target_property(v ${item} ${p})
        if(v)
          list(APPEND flags "${p}=${v}")
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES flags)
  list(SORT flags)
  string(MD5 hash "${flags}")
  set(${out} ${hash} PARENT_SCOPE)
endfunction()

# The C++ translation units a target compiles: its sources, or its unity
# batches.
function(_lm_pch_units target out)
  get_target_property(sources ${target} SOURCES)
  set(n 0)
  foreach(s ${sources})
    if(s MATCHES "\\.(cpp|cc|cxx)$")
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  get_target_property(unity ${target} UNITY_BUILD)
  if(unity AND n GREATER 0)
    get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
    if(NOT batch)
      set(batch 8)
    endif()
    math(EXPR n "(${n} + ${batch} - 1) / ${batch}")
  endif()
  set(${out} ${n} PARENT_SCOPE)
endfunction()

function(lm_precompile_headers)
  if(NOT LM_WINDOWS)
    return()
  endif()
  _lm_pch_targets(${PROJECT_SOURCE_DIR} targets)
  set(groups "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR NOT dir MATCHES "^${PROJECT_SOURCE_DIR}/")
      continue()
    endif()
    _lm_pch_units(${t} units)
    if(units EQUAL 0)
      continue()
    endif()
    _lm_pch_closure(${t} closure)
    if(platform_mfc IN_LIST closure OR t STREQUAL "platform_mfc")
      set(family framework)
    elseif(platform_dshow IN_LIST closure OR t STREQUAL "platform_dshow")
      set(family filters)
    else()
      # Through the shared test helpers every test links Windows libraries;
      # a target of its own Windows code names them itself.
      set(family "")
      get_target_property(own ${t} LINK_LIBRARIES)
      if(platform_atl IN_LIST closure)
        set(family windows)
      endif()
      foreach(lib ${LM_PCH_WINDOWS_LIBS})
        if(lib IN_LIST own)
          set(family windows)
        endif()
      endforeach()
    endif()
    set(test "")
    if(gtest IN_LIST closure)
      set(test _test)
    endif()
    if(NOT family AND NOT test)
      continue()
    endif()
    if(NOT family)
      set(family portable)
    endif()
    _lm_pch_flags(${t} "${closure}" flags)
    set(group ${family}${test}_${flags})
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(members_${group} "")
      set(units_${group} 0)
    endif()
    list(APPEND members_${group} ${t})
    math(EXPR units_${group} "${units_${group}} + ${units}")
  endforeach()

  file(WRITE ${CMAKE_BINARY_DIR}/lm_pch_host.cpp "// Compiles a precompiled header and nothing else.\n")
  set(hosts "")
  foreach(group ${groups})
    string(REGEX MATCH "^[a-z]+(_test)?" set ${group})
    string(REGEX REPLACE "_test$" "" family ${set})
    string(TOUPPER ${family} family)
    set(headers ${LM_PCH_${family}})
    if(set MATCHES "_test$")
      list(APPEND headers ${LM_PCH_TEST})
    endif()
    if(NOT headers OR units_${group} LESS 2)
      continue()
    endif()
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM headers APPEND ">")
    # The host compiles the header with the flags of the group's first
    # target, taken whole (with what it links), and links nothing itself.
    list(LENGTH hosts n)
    set(host lm_pch_${set}_${n})
    list(APPEND hosts ${host})
    list(GET members_${group} 0 first)
    add_library(${host} OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/lm_pch_host.cpp)
    foreach(p INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
      set_property(TARGET ${host} PROPERTY ${p} "$<TARGET_PROPERTY:${first},${p}>")
    endforeach()
    foreach(p POSITION_INDEPENDENT_CODE CXX_STANDARD CXX_EXTENSIONS CXX_VISIBILITY_PRESET)
      get_target_property(v ${first} ${p})
      if(v)
        set_property(TARGET ${host} PROPERTY ${p} ${v})
      endif()
    endforeach()
    target_precompile_headers(${host} PRIVATE ${headers})
    foreach(t ${members_${group}})
      target_precompile_headers(${t} REUSE_FROM ${host})
    endforeach()
  endforeach()
endfunction()
