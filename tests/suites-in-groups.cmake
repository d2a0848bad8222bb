# Fails when the test program PROGRAM has a test suite that none of its groups runs:
# each group runs whole suites (--gtest_filter=Suite.*), so a new test goes into a suite of a
# group, and a new suite into a group.
#   cmake -DPROGRAM=... -DSUITES="A;B" -P suites-in-groups.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${PROGRAM} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed")
endif()
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_]*\\." found "${listing}")
set(missing)
foreach(suite ${found})
  string(REGEX REPLACE "[\n.]" "" suite "${suite}")
  if(NOT suite IN_LIST SUITES)
    list(APPEND missing ${suite})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "suites that no group runs: ${missing} (add them to a group)")
endif()
list(LENGTH found count)
message(STATUS "${count} suites, each in a group")
