# Builds the Windows zip from the build tree, checks that it holds kelm.exe, kelm-check.exe,
# kelm-fmt.exe, kelm-lsp.exe, README.txt, the licence, the manual pages in English and Russian, both
# READMEs, both manuals and the examples in one folder, has CHECK_TEXTS check that every
# text reads well on Windows (with PYTHON; without it that check says it is skipped), and runs its kelm.exe
# (through the emulator, when one is given) on its examples first.asm and errors.asm, whose
# CR LF line ends must give the image and the report of the examples' own cases; its
# kelm-fmt.exe finds errors.asm laid out and first.asm not, their CR LF line ends read.
#   cmake -D BUILD_DIR=... -D WORK_DIR=... -D CPACK=... -D PACKAGE=kelm-2.0-win64
#         -D CASES_DIR=... [-D EMULATOR=...] [-D PYTHON=... -D CHECK_TEXTS=...]
#         -P zip_test.cmake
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
foreach(file kelm.exe kelm-check.exe kelm-fmt.exe kelm-lsp.exe README.txt LICENSE.txt
             README.md README.ru.md manual.md manual.ru.md kelm.txt kelm-check.txt
             kelm-fmt.txt kelm-lsp.txt kelm.ru.txt kelm-check.ru.txt kelm-fmt.ru.txt
             kelm-lsp.ru.txt
             examples/first.asm examples/errors.asm examples/loop.asm examples/subroutine.asm)
  if(NOT EXISTS ${folder}/${file})
    message(FATAL_ERROR "the zip lacks ${PACKAGE}/${file}")
  endif()
endforeach()
if(PYTHON)
  execute_process(COMMAND ${PYTHON} ${CHECK_TEXTS} ${folder} RESULT_VARIABLE status
                  OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the zip's texts do not read well on Windows:\n${said}")
  endif()
  message(STATUS "${said}")
else()
  message(STATUS "skipped: python3 is not installed, the zip's texts are not checked")
endif()

# The zip's examples end their lines in CR LF; kelm reads them as the LF ones of the cases.
foreach(example first errors)
  file(MAKE_DIRECTORY ${WORK_DIR}/run/${example})
  file(COPY ${folder}/examples/${example}.asm DESTINATION ${WORK_DIR}/run/${example})
  execute_process(COMMAND ${EMULATOR} ${folder}/kelm.exe ${example}.asm
                  WORKING_DIRECTORY ${WORK_DIR}/run/${example}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the zip's kelm.exe ended with status ${status} on ${example}.asm")
  endif()
  foreach(output ${example}.bin ${example}.err)
    set(expected ${CASES_DIR}/example_${example}/expected/${output})
    if(EXISTS ${expected} OR EXISTS ${WORK_DIR}/run/${example}/${output})
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected}
                              ${WORK_DIR}/run/${example}/${output} RESULT_VARIABLE different)
      if(different)
        message(FATAL_ERROR "the zip's kelm.exe wrote another ${output} than the case's")
      endif()
    endif()
  endforeach()
endforeach()
# The zip's kelm-fmt.exe reads the CR LF examples: errors.asm is laid out, first.asm is not.
execute_process(COMMAND ${EMULATOR} ${folder}/kelm-fmt.exe --check errors.asm
                WORKING_DIRECTORY ${WORK_DIR}/run/errors RESULT_VARIABLE status
                OUTPUT_VARIABLE said ERROR_QUIET)
if(NOT status EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "the zip's kelm-fmt.exe --check errors.asm ended with ${status}: ${said}")
endif()
execute_process(COMMAND ${EMULATOR} ${folder}/kelm-fmt.exe --check first.asm
                WORKING_DIRECTORY ${WORK_DIR}/run/first RESULT_VARIABLE status
                OUTPUT_VARIABLE said ERROR_QUIET)
if(NOT status EQUAL 1 OR NOT said MATCHES "^first.asm: not laid out\r?\n$")
  message(FATAL_ERROR "the zip's kelm-fmt.exe --check first.asm ended with ${status}: ${said}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
