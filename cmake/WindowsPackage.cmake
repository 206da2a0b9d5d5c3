# The Windows package, included by Install.cmake in a build for Windows: kelm.exe, the
# README, the manual page as text and the examples, side by side in one folder.
install(TARGETS kelm RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples
        FILES_MATCHING PATTERN "*.asm")

# The manual page, formatted by groff on the building machine, with Windows' line ends.
find_program(KELM_GROFF groff)
if(KELM_GROFF)
  set(KELM_MANUAL_TEXT ${PROJECT_BINARY_DIR}/kelm.txt)
  add_custom_command(OUTPUT ${KELM_MANUAL_TEXT}
    COMMAND ${CMAKE_COMMAND} -D GROFF=${KELM_GROFF} -D PAGE=${PROJECT_SOURCE_DIR}/doc/kelm.1
            -D TEXT=${KELM_MANUAL_TEXT} -P ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/kelm.1 ${PROJECT_SOURCE_DIR}/cmake/manual_text.cmake
    COMMENT "Formatting the manual page as text"
    VERBATIM)
  add_custom_target(manual-text ALL DEPENDS ${KELM_MANUAL_TEXT})
  install(FILES ${KELM_MANUAL_TEXT} DESTINATION .)
else()
  message(WARNING "groff not found: the package holds no manual page (Debian package groff-base)")
endif()

set(CPACK_PACKAGE_NAME kelm)
set(CPACK_PACKAGE_VENDOR "kelm maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR ZIP)
set(KELM_WINDOWS_PACKAGE kelm-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${KELM_WINDOWS_PACKAGE})
set(CPACK_STRIP_FILES ON)
include(CPack)

if(KELM_BUILD_TESTS)
  # Makes the zip, checks what it holds and assembles its first example with its kelm.exe.
  add_test(NAME package_as_zip
    COMMAND ${CMAKE_COMMAND}
      -D BUILD_DIR=${PROJECT_BINARY_DIR}
      -D WORK_DIR=${PROJECT_BINARY_DIR}/package-test
      -D CPACK=${CMAKE_CPACK_COMMAND}
      -D EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
      -D PACKAGE=${KELM_WINDOWS_PACKAGE}
      -D EXPECTED_DIR=${PROJECT_SOURCE_DIR}/tests/e2e/cases/example_first/expected
      -P ${PROJECT_SOURCE_DIR}/cmake/zip_test.cmake)
endif()
