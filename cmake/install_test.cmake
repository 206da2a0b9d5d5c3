# Installs the build into a fresh prefix and runs the installed kelm on the installed first
# example: what it prints and the image it writes must be those of the example's own case.
#   cmake -D BUILD_DIR=... -D WORK_DIR=... -D BINDIR=... -D MANDIR=... -D DOCDIR=...
#         -D SOURCE_DIR=... -D EXPECTED_DIR=... -P install_test.cmake
set(prefix ${WORK_DIR}/prefix)
set(run ${WORK_DIR}/run)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${run})

function(expect_same_file expected actual what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${actual}
                  RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)
  if(different)
    message(FATAL_ERROR "${what}: ${actual} is missing or differs from ${expected}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install into ${prefix} failed: ${status}")
endif()

set(kelm ${prefix}/${BINDIR}/kelm)
if(NOT EXISTS ${kelm} OR IS_DIRECTORY ${kelm})
  message(FATAL_ERROR "the executable was not installed as ${kelm}")
endif()
expect_same_file(${SOURCE_DIR}/doc/kelm.1 ${prefix}/${MANDIR}/man1/kelm.1 "the manual page")
expect_same_file(${SOURCE_DIR}/README.md ${prefix}/${DOCDIR}/README.md "the manual")
file(GLOB examples RELATIVE ${SOURCE_DIR}/examples ${SOURCE_DIR}/examples/*.asm)
foreach(example IN LISTS examples)
  expect_same_file(${SOURCE_DIR}/examples/${example} ${prefix}/${DOCDIR}/examples/${example}
                   "an example")
endforeach()

file(COPY ${prefix}/${DOCDIR}/examples/first.asm DESTINATION ${run})
execute_process(COMMAND ${kelm} first.asm WORKING_DIRECTORY ${run}
                RESULT_VARIABLE status OUTPUT_VARIABLE console)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed kelm ended with status ${status}")
endif()
file(READ ${EXPECTED_DIR}/stdout expected_console)
if(NOT console STREQUAL expected_console)
  message(FATAL_ERROR "the installed kelm printed an unexpected text")
endif()
expect_same_file(${EXPECTED_DIR}/first.bin ${run}/first.bin "the image of first.asm")
file(REMOVE_RECURSE ${WORK_DIR})
