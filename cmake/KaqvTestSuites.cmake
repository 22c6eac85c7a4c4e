# Run after a test program is built (kaqv_discover_tests with KAQV_TESTS_PER
# suite): lists its suites and writes one ctest entry for each to KAQV_OUT.
#   KAQV_PROGRAM, KAQV_EMULATOR (words joined by |), KAQV_WORKING_DIRECTORY,
#   KAQV_TIMEOUT, KAQV_OUT, KAQV_PREFIX (of every entry's name)
string(REPLACE "|" ";" _emulator "${KAQV_EMULATOR}")
execute_process(COMMAND ${_emulator} ${KAQV_PROGRAM} --gtest_list_tests
  WORKING_DIRECTORY ${KAQV_WORKING_DIRECTORY}
  OUTPUT_VARIABLE _list RESULT_VARIABLE _result TIMEOUT 120)
if(NOT _result EQUAL 0)
  file(REMOVE ${KAQV_OUT})
  message(FATAL_ERROR "${KAQV_PROGRAM} --gtest_list_tests failed (${_result}):\n${_list}")
endif()

set(_command "")
foreach(_word IN LISTS _emulator ITEMS ${KAQV_PROGRAM})
  string(APPEND _command " [==[${_word}]==]")
endforeach()

# A suite's line: its name and a dot at the start of the line, perhaps a
# "# TypeParam" comment after; the cases below it are indented. Matched on the
# whole text: a case's parameter may hold a bracket, which a CMake list of the
# lines would not split at; every newline doubled, so that a match's last one
# leaves the next line its first.
string(REPLACE "\r" "" _list "\n${_list}\n")
string(REPLACE "\n" "\n\n" _list "${_list}")
string(REGEX MATCHALL "\n[^ #\n][^ \n]*\\.[ \n]" _found "${_list}")
if(NOT _found)
  file(REMOVE ${KAQV_OUT})
  message(FATAL_ERROR "${KAQV_PROGRAM} lists no test suite:\n${_list}")
endif()
set(_out "")
foreach(_match IN LISTS _found)
  string(REGEX REPLACE "^\n(.*)\\.[ \n]$" "\\1" _suite "${_match}")
  set(_name "${KAQV_PREFIX}${_suite}")
  string(APPEND _out
    "add_test([==[${_name}]==]${_command} [==[--gtest_filter=${_suite}.*]==])\n"
    "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${KAQV_WORKING_DIRECTORY}]==]"
    " TIMEOUT ${KAQV_TIMEOUT})\n")
endforeach()
file(WRITE ${KAQV_OUT} "${_out}")
