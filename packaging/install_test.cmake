# Installs the build into a fresh prefix and runs the installed kelm and kelm-check on the
# installed first example: what kelm prints and the image it writes must be those of the
# example's own case. The manual pages, English and Russian, the documents and the editor
# files must be there, and man must find the Russian pages under a Russian locale.
#   cmake -D BUILD_DIR=... -D WORK_DIR=... -D BINDIR=... -D MANDIR=... -D DOCDIR=...
#         -D DATADIR=... -D SOURCE_DIR=... -D EXPECTED_DIR=... [-D GZIP=...]
#         [-D MAN=... -D LOCALEDEF=...] -P install_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/man_lookup.cmake)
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
foreach(page kelm.1 kelm-check.1 kelm-fmt.1 kelm-lsp.1 ru/kelm.1 ru/kelm-check.1 ru/kelm-fmt.1
             ru/kelm-lsp.1)
  get_filename_component(folder ${page} DIRECTORY)
  get_filename_component(name ${page} NAME)
  set(installed ${prefix}/${MANDIR}/${folder}/man1/${name})
  if(GZIP)
    file(MAKE_DIRECTORY ${WORK_DIR}/pages/${folder})
    execute_process(COMMAND ${GZIP} -dc ${installed}.gz OUTPUT_FILE ${WORK_DIR}/pages/${page}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the manual page ${installed}.gz is missing or no gzip file")
    endif()
    set(installed ${WORK_DIR}/pages/${page})
  endif()
  expect_same_file(${SOURCE_DIR}/doc/${page} ${installed} "the manual page ${page}")
endforeach()
expect_man_finds_pages(${prefix}/${MANDIR} ${WORK_DIR})
foreach(document README.md README.ru.md CHANGELOG.md)
  expect_same_file(${SOURCE_DIR}/${document} ${prefix}/${DOCDIR}/${document} "the README")
endforeach()
expect_same_file(${SOURCE_DIR}/doc/manual.md ${prefix}/${DOCDIR}/manual.md "the manual")
expect_same_file(${SOURCE_DIR}/doc/ru/manual.md ${prefix}/${DOCDIR}/manual.ru.md
                 "the Russian manual")
expect_same_file(${SOURCE_DIR}/packaging/debian/copyright ${prefix}/${DOCDIR}/copyright
                 "the copyright file")
foreach(file IN LISTS EDITOR_FILES)
  if(NOT EXISTS ${prefix}/${DATADIR}/${file})
    message(FATAL_ERROR "the editor file ${DATADIR}/${file} was not installed")
  endif()
endforeach()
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
execute_process(COMMAND ${prefix}/${BINDIR}/kelm-check first.asm WORKING_DIRECTORY ${run}
                RESULT_VARIABLE status OUTPUT_VARIABLE said)
if(NOT status EQUAL 0 OR NOT said STREQUAL "first.asm: no errors\n")
  message(FATAL_ERROR "the installed kelm-check ended with ${status}, saying: ${said}")
endif()
# first.asm's data names and comments stand in other columns than kelm-fmt's.
execute_process(COMMAND ${prefix}/${BINDIR}/kelm-fmt --check first.asm WORKING_DIRECTORY ${run}
                RESULT_VARIABLE status OUTPUT_VARIABLE said)
if(NOT status EQUAL 1 OR NOT said STREQUAL "first.asm: not laid out\n")
  message(FATAL_ERROR "the installed kelm-fmt ended with ${status}, saying: ${said}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
