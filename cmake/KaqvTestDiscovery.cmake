# kaqv_discover_tests(TARGET [WORKING_DIRECTORY dir] [TIMEOUT seconds])
#
# Registers the GoogleTest program TARGET with ctest. With KAQV_TESTS_PER
# "case" (the default) every test is its own ctest entry (gtest_discover_tests);
# with "suite" every test suite is one entry, run in one process with
# --gtest_filter=Suite.* and named TARGET.Suite (two programs may hold a
# suite of one name): under wine or the sanitizers starting a process costs
# more than most tests, and the differential reader alone has thousands of
# cases. A suite passes when its program does (one whose every test skipped
# passes too: ctest's skip pattern would hide a failure beside the skips).
set(KAQV_TESTS_PER case CACHE STRING "One ctest entry per test case or per test suite")
set_property(CACHE KAQV_TESTS_PER PROPERTY STRINGS case suite)
if(NOT KAQV_TESTS_PER MATCHES "^(case|suite)$")
  message(FATAL_ERROR "KAQV_TESTS_PER is \"case\" or \"suite\", not \"${KAQV_TESTS_PER}\"")
endif()

set(_kaqv_suite_script ${CMAKE_CURRENT_LIST_DIR}/KaqvTestSuites.cmake)

function(kaqv_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "WORKING_DIRECTORY;TIMEOUT" "")
  if(NOT _arg_WORKING_DIRECTORY)
    set(_arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT _arg_TIMEOUT)
    set(_arg_TIMEOUT 600)
  endif()
  if(KAQV_TESTS_PER STREQUAL "case")
    gtest_discover_tests(${target} WORKING_DIRECTORY ${_arg_WORKING_DIRECTORY}
      DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${_arg_TIMEOUT})
    return()
  endif()

  # The list of suites is made after each build, as gtest_discover_tests does;
  # ctest reads it through the include file written now.
  set(_tests ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  # A list in a -D argument would be split; | joins the emulator's words.
  string(REPLACE ";" "|" _emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      "-DKAQV_PROGRAM=$<TARGET_FILE:${target}>"
      "-DKAQV_EMULATOR=${_emulator}"
      "-DKAQV_WORKING_DIRECTORY=${_arg_WORKING_DIRECTORY}"
      "-DKAQV_TIMEOUT=${_arg_TIMEOUT}"
      "-DKAQV_OUT=${_tests}"
      "-DKAQV_PREFIX=${target}."
      -P ${_kaqv_suite_script}
    VERBATIM)
  file(WRITE ${_include}
    "if(EXISTS \"${_tests}\")\n"
    "  include(\"${_tests}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()
