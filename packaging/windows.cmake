# The Windows package, included by CMakeLists.txt here in a build for Windows: one folder
# with kelm.exe, kelm-check.exe and kelm-lsp.exe, the README, the licence, the manual pages as text and
# the examples:
#   cd build-windows && cpack -G ZIP         kelm-2.0-win64.zip
install(TARGETS kelm kelm-check kelm-lsp RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples
        FILES_MATCHING PATTERN "*.asm")

# The manual pages, formatted by groff on the building machine, with Windows' line ends.
find_program(KELM_GROFF groff)
if(KELM_GROFF)
  set(manual_texts)
  foreach(page kelm kelm-check kelm-lsp)
    set(text ${CMAKE_CURRENT_BINARY_DIR}/${page}.txt)
    add_custom_command(OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -D GROFF=${KELM_GROFF} -D PAGE=${PROJECT_SOURCE_DIR}/doc/${page}.1
              -D TEXT=${text} -P ${CMAKE_CURRENT_SOURCE_DIR}/manual_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}.1 ${CMAKE_CURRENT_SOURCE_DIR}/manual_text.cmake
      COMMENT "Formatting the manual page ${page}.1 as text"
      VERBATIM)
    list(APPEND manual_texts ${text})
  endforeach()
  add_custom_target(manual-texts ALL DEPENDS ${manual_texts})
  install(FILES ${manual_texts} DESTINATION .)
else()
  message(WARNING "groff not found: the package holds no manual page (Debian package groff-base)")
endif()

set(KELM_WINDOWS_PACKAGE kelm-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_NAME kelm)
set(CPACK_PACKAGE_VENDOR "the kelm authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${KELM_WINDOWS_PACKAGE})
set(CPACK_STRIP_FILES ON)
include(CPack)

if(KELM_BUILD_TESTS)
  # Makes the zip, checks what it holds and assembles its first example with its kelm.exe.
  add_test(NAME package_as_zip
    COMMAND ${CMAKE_COMMAND}
      -D BUILD_DIR=${PROJECT_BINARY_DIR}
      -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-test
      -D CPACK=${CMAKE_CPACK_COMMAND}
      -D EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
      -D PACKAGE=${KELM_WINDOWS_PACKAGE}
      -D EXPECTED_DIR=${PROJECT_SOURCE_DIR}/tests/e2e/cases/example_first/expected
      -P ${CMAKE_CURRENT_SOURCE_DIR}/zip_test.cmake)
endif()
