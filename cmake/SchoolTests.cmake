# One QtTest executable per tests/<half>/tst_<unit>.cpp, registered with CTest.
# The folder decides the half: tests/core/ links only the program's core
# library (a core that needed widgets fails to link) and carries the label
# "core"; tests/ui/ drives windows, links the windows library and carries "ui".
# The tests of each half share one precompiled header of Qt's own headers:
# the first test makes it, the others reuse it, which keeps a clean build quick.
#
#   school_add_tests(PREFIX velmora CORE velmora_core UI velmora_ui
#                    CORE_PCH <QtCore/QtCore> DEFINITIONS NAME="value" ...)
# The build machine's root as the tests see it in their paths: cross-built
# tests run under Wine, which shows it as drive Z:; a path without a drive
# would name a folder on whatever drive is current.
function(school_host_root out)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set(${out} "Z:" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(school_add_tests)
  cmake_parse_arguments(arg "" "PREFIX;CORE;UI;CORE_PCH" "DEFINITIONS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(half core ui)
    if(half STREQUAL core)
      set(lib ${arg_CORE})
      set(pch_headers <QtTest/QtTest> ${arg_CORE_PCH})
    else()
      set(lib ${arg_UI})
      set(pch_headers <QtTest/QtTest> <QtWidgets/QtWidgets>)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/${half}/tst_*.cpp)
    set(pch_target "")
    foreach(src IN LISTS sources)
      get_filename_component(name ${src} NAME_WE)
      set(target ${arg_PREFIX}_${name})
      add_executable(${target} ${src})
      target_compile_definitions(${target} PRIVATE ${arg_DEFINITIONS})
      # the shared fixtures (testhelpers.h and the like) sit in tests/
      target_include_directories(${target} PRIVATE ${dir})
      target_link_libraries(${target} PRIVATE ${lib} Qt6::Test)
      if(pch_target STREQUAL "")
        target_precompile_headers(${target} PRIVATE ${pch_headers})
        set(pch_target ${target})
      else()
        target_precompile_headers(${target} REUSE_FROM ${pch_target})
      endif()
      if(CMAKE_CROSSCOMPILING)
        # the emulator's console is not captured: the report goes to a file too
        # (the platform and fonts come from the Wine prefix's environment,
        # which scripts/windows sets: Wine hands no QT_ variable on)
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output)
        add_test(NAME ${target}
                 COMMAND ${target} -o ${CMAKE_BINARY_DIR}/test-output/${target}.txt,txt -o -,txt)
      else()
        add_test(NAME ${target} COMMAND ${target})
      endif()
      set(timeout 300)
      if(CMAKE_CROSSCOMPILING AND half STREQUAL ui)
        set(timeout 120) # a window test that waits on Wine waits no longer
      endif()
      set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                           TIMEOUT ${timeout} LABELS ${half})
    endforeach()
  endforeach()
endfunction()
