# Builds the .deb from the build tree and checks what it holds: the executables, the
# compressed manual pages, English and Russian, the documents Debian asks for, the editor
# files; unpacked, man finds its Russian pages under a Russian locale. With lintian at
# hand, lintian must report no error and no warning.
#   cmake -D BUILD_DIR=... -D WORK_DIR=... -D CPACK=... -D DPKG_DEB=...
#         [-D LINTIAN=...] [-D MAN=... -D LOCALEDEF=...]
#         -P package_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/man_lookup.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB failed:\n${output}")
endif()
file(GLOB packages ${WORK_DIR}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages, not one: ${packages}")
endif()
execute_process(COMMAND ${DPKG_DEB} --contents ${packages} RESULT_VARIABLE status
                OUTPUT_VARIABLE contents)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read ${packages}")
endif()
foreach(path
    ./usr/bin/kelm ./usr/bin/kelm-check ./usr/bin/kelm-fmt ./usr/bin/kelm-lsp
    ./usr/share/man/man1/kelm-lsp.1.gz ./usr/share/man/man1/kelm-fmt.1.gz
    ./usr/share/man/ru/man1/kelm-fmt.1.gz
    ./usr/share/man/man1/kelm.1.gz ./usr/share/man/man1/kelm-check.1.gz
    ./usr/share/man/ru/man1/kelm.1.gz ./usr/share/man/ru/man1/kelm-check.1.gz
    ./usr/share/man/ru/man1/kelm-lsp.1.gz
    ./usr/share/doc/kelm/README.md ./usr/share/doc/kelm/README.ru.md
    ./usr/share/doc/kelm/manual.md ./usr/share/doc/kelm/manual.ru.md
    ./usr/share/doc/kelm/copyright
    ./usr/share/doc/kelm/changelog.gz ./usr/share/doc/kelm/examples/first.asm
    ./usr/share/vim/vimfiles/syntax/kelm.vim ./usr/share/vim/vimfiles/ftdetect/kelm.vim
    ./usr/share/kelm/vscode/package.json ./usr/share/kelm/vscode/syntaxes/kelm.tmLanguage.json)
  string(FIND "${contents}" " ${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${path}:\n${contents}")
  endif()
endforeach()
execute_process(COMMAND ${DPKG_DEB} -x ${packages} ${WORK_DIR}/unpacked RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot unpack ${packages}")
endif()
expect_man_finds_pages(${WORK_DIR}/unpacked/usr/share/man ${WORK_DIR})

if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --fail-on error,warning ${packages}
                  RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE ignored)
  if(NOT status EQUAL 0 OR NOT report STREQUAL "")
    message(FATAL_ERROR "lintian finds fault with ${packages}:\n${report}")
  endif()
else()
  message(STATUS "lintian not run: it is not installed")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
