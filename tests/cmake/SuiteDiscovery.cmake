# The per-suite registration (cmake/KaqvTestSuites.cmake) against a stand-in
# test program: every suite once, named with its program, whatever the cases'
# parameters hold; a program that lists nothing fails the build step.
#   cmake -DKAQV_SCRIPT=<KaqvTestSuites.cmake> -DKAQV_WORK=<empty folder> -P SuiteDiscovery.cmake
file(REMOVE_RECURSE ${KAQV_WORK})
file(MAKE_DIRECTORY ${KAQV_WORK})

function(run_discovery listing out result)
  file(WRITE ${KAQV_WORK}/listing.txt "${listing}")
  file(WRITE ${KAQV_WORK}/program "#!/bin/sh\ncat '${KAQV_WORK}/listing.txt'\n")
  file(CHMOD ${KAQV_WORK}/program PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(COMMAND ${CMAKE_COMMAND} -DKAQV_PROGRAM=${KAQV_WORK}/program -DKAQV_EMULATOR=
      -DKAQV_WORKING_DIRECTORY=${KAQV_WORK} -DKAQV_TIMEOUT=600 -DKAQV_OUT=${out} -DKAQV_PREFIX=prog.
      -P ${KAQV_SCRIPT}
    RESULT_VARIABLE _result OUTPUT_QUIET ERROR_QUIET)
  set(${result} ${_result} PARENT_SCOPE)
endfunction()

set(_listing [==[Running main() from gtest_main.cc
BadFileTest.
  Cut
  Empty
Rows/ReaderDiffTest.
  Case/0  # GetParam() = "<a [b;c>"
  Case/1  # GetParam() = 4-byte object <01-00 [00-00>
Typed/0.  # TypeParam = int
  Works
Next.
Last.
  One
]==])
run_discovery("${_listing}" ${KAQV_WORK}/suites.cmake _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "discovery failed: ${_result}")
endif()
file(READ ${KAQV_WORK}/suites.cmake _tests)
string(REGEX MATCHALL "add_test\\(\\[==\\[[^]]*\\]==\\]" _added "${_tests}")
string(REPLACE "add_test([==[" "" _added "${_added}")
string(REPLACE "]==]" "" _added "${_added}")
set(_expected prog.BadFileTest prog.Rows/ReaderDiffTest prog.Typed/0 prog.Next prog.Last)
if(NOT _added STREQUAL _expected)
  message(FATAL_ERROR "registered: ${_added}\nexpected: ${_expected}\n${_tests}")
endif()
if(NOT _tests MATCHES "--gtest_filter=Rows/ReaderDiffTest\\.\\*")
  message(FATAL_ERROR "no filter for the parametrized suite:\n${_tests}")
endif()

run_discovery("Running main() from gtest_main.cc\n" ${KAQV_WORK}/none.cmake _result)
if(_result EQUAL 0 OR EXISTS ${KAQV_WORK}/none.cmake)
  message(FATAL_ERROR "a program listing no suite was registered")
endif()
