# Builds the Windows zip from the build tree, checks that it holds kelm.exe, kelm-check.exe,
# kelm-lsp.exe, the README, the licence, the manual pages and the examples in one folder, and
# runs its kelm.exe (through the emulator, when one is given) on its first example: the image must be the example's own.
#   cmake -D BUILD_DIR=... -D WORK_DIR=... -D CPACK=... -D PACKAGE=kelm-2.0-win64
#         -D EXPECTED_DIR=... [-D EMULATOR=...] -P zip_test.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G ZIP -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
set(zip ${WORK_DIR}/${PACKAGE}.zip)
if(NOT status EQUAL 0 OR NOT EXISTS ${zip})
  message(FATAL_ERROR "cpack -G ZIP did not make ${zip}:\n${output}")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/unzipped)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${WORK_DIR}/unzipped
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${zip} cannot be unpacked")
endif()
set(folder ${WORK_DIR}/unzipped/${PACKAGE})
foreach(file kelm.exe kelm-check.exe kelm-lsp.exe README.md LICENSE kelm.txt kelm-check.txt
             kelm-lsp.txt
             examples/first.asm examples/errors.asm examples/loop.asm examples/subroutine.asm)
  if(NOT EXISTS ${folder}/${file})
    message(FATAL_ERROR "the zip lacks ${PACKAGE}/${file}")
  endif()
endforeach()

file(MAKE_DIRECTORY ${WORK_DIR}/run)
file(COPY ${folder}/examples/first.asm DESTINATION ${WORK_DIR}/run)
execute_process(COMMAND ${EMULATOR} ${folder}/kelm.exe first.asm WORKING_DIRECTORY ${WORK_DIR}/run
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the zip's kelm.exe ended with status ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED_DIR}/first.bin
                        ${WORK_DIR}/run/first.bin RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "the zip's kelm.exe wrote another image of first.asm")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
