# Run by ctest each time it starts (see CMakeLists.txt): registers one test for every test
# that the end-to-end runner lists at that moment. The runner finds its cases by reading
# cases/ when it starts, so a new case folder is run by the next ctest without a build.
# KELM_E2E_TESTS is the runner's path; KELM_E2E_WINDOWS_KELM, when set, a launcher of kelm
# for Windows that the cases run against as well.
if(NOT EXISTS "${KELM_E2E_TESTS}")
  add_test(kelm_e2e_tests_NOT_BUILT kelm_e2e_tests_NOT_BUILT)
  return()
endif()
execute_process(COMMAND "${KELM_E2E_TESTS}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 30)
if(NOT status EQUAL 0)
  # A runner that cannot list its cases (a case folder it cannot read) fails as a test.
  add_test(kelm_e2e_tests_NOT_LISTED "${KELM_E2E_TESTS}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)")
    set(name "${suite}.${CMAKE_MATCH_1}")
    add_test("${name}" "${KELM_E2E_TESTS}" "--gtest_filter=${name}")
    set_tests_properties("${name}" PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    # Once more against kelm for Windows, when the build names a launcher of it; kelm-check's
    # tests run the build's own kelm-check only.
    if(KELM_E2E_WINDOWS_KELM AND NOT suite STREQUAL "CheckE2eTest")
      add_test("windows.${name}" "${KELM_E2E_TESTS}" "--gtest_filter=${name}")
      set_tests_properties("windows.${name}" PROPERTIES
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" LABELS windows
        ENVIRONMENT "KELM_E2E_WINDOWS_KELM=${KELM_E2E_WINDOWS_KELM}")
    endif()
  endif()
endforeach()
