# The Windows package, included by CMakeLists.txt here in a build for Windows: one folder
# with kelm.exe, kelm-check.exe, kelm-fmt.exe and kelm-lsp.exe, README.txt (where to
# start, in English and Russian), the manual pages as text, English and Russian, both READMEs and both
# manuals, LICENSE.txt and the examples, every text with Windows' line ends (CR LF) and the
# texts in UTF-8 with a byte order mark, as Notepad reads them:
#   cd build-windows && cpack -G ZIP         kelm-2.0-win64.zip
install(TARGETS kelm kelm-check kelm-fmt kelm-lsp RUNTIME DESTINATION .)

set(windows_dir ${CMAKE_CURRENT_BINARY_DIR}/windows)
set(windows_texts)
# kelm_windows_text(SOURCE NAME BOM): SOURCE as NAME in the package, with CR LF; BOM ON or
# OFF (the examples are sources of kelm, whose first line a byte order mark would spoil).
function(kelm_windows_text source name bom)
  set(text ${windows_dir}/${name})
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -D SOURCE=${source} -D TEXT=${text} -D BOM=${bom}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/windows_text.cmake
    DEPENDS ${source} ${CMAKE_CURRENT_SOURCE_DIR}/windows_text.cmake
    VERBATIM)
  set(windows_texts ${windows_texts} ${text} PARENT_SCOPE)
endfunction()
kelm_windows_text(${CMAKE_CURRENT_SOURCE_DIR}/windows/README.txt README.txt ON)
kelm_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt ON)
kelm_windows_text(${PROJECT_SOURCE_DIR}/README.md README.md ON)
kelm_windows_text(${PROJECT_SOURCE_DIR}/README.ru.md README.ru.md ON)
kelm_windows_text(${PROJECT_SOURCE_DIR}/doc/manual.md manual.md ON)
kelm_windows_text(${PROJECT_SOURCE_DIR}/doc/ru/manual.md manual.ru.md ON)
file(GLOB examples CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/examples
     ${PROJECT_SOURCE_DIR}/examples/*.asm)
set(example_texts)
foreach(example IN LISTS examples)
  kelm_windows_text(${PROJECT_SOURCE_DIR}/examples/${example} examples/${example} OFF)
  list(APPEND example_texts ${windows_dir}/examples/${example})
endforeach()

# The manual pages as they read on Windows, formatted by groff on the building machine.
find_program(KELM_GROFF groff)
if(KELM_GROFF)
  foreach(page kelm kelm-check kelm-fmt kelm-lsp)
    foreach(language "" ru)
      if(language)
        set(source ${PROJECT_SOURCE_DIR}/doc/${language}/${page}.1)
        set(text ${windows_dir}/${page}.${language}.txt)
      else()
        set(source ${PROJECT_SOURCE_DIR}/doc/${page}.1)
        set(text ${windows_dir}/${page}.txt)
      endif()
      add_custom_command(OUTPUT ${text}
        COMMAND ${CMAKE_COMMAND} -D GROFF=${KELM_GROFF} -D PAGE=${source} -D TEXT=${text}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/manual_text.cmake
        DEPENDS ${source} ${CMAKE_CURRENT_SOURCE_DIR}/manual_text.cmake
        COMMENT "Formatting the manual page ${source} as text for Windows"
        VERBATIM)
      list(APPEND windows_texts ${text})
    endforeach()
  endforeach()
else()
  message(WARNING "groff not found: the package holds no manual page (Debian package groff-base)")
endif()
file(MAKE_DIRECTORY ${windows_dir}/examples)
add_custom_target(windows-texts ALL DEPENDS ${windows_texts})
list(REMOVE_ITEM windows_texts ${example_texts})
install(FILES ${windows_texts} DESTINATION .)
install(FILES ${example_texts} DESTINATION examples)

set(KELM_WINDOWS_PACKAGE kelm-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_NAME kelm)
set(CPACK_PACKAGE_VENDOR "the kelm authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${KELM_WINDOWS_PACKAGE})
set(CPACK_STRIP_FILES ON)
include(CPack)

if(KELM_BUILD_TESTS)
  # The texts of the unpacked zip are checked by a Python script.
  find_program(KELM_PYTHON NAMES python3 python)
  # Makes the zip, checks what it holds and assembles two of its examples with its kelm.exe.
  add_test(NAME package_as_zip
    COMMAND ${CMAKE_COMMAND}
      -D BUILD_DIR=${PROJECT_BINARY_DIR}
      -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-test
      -D CPACK=${CMAKE_CPACK_COMMAND}
      -D EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
      -D PACKAGE=${KELM_WINDOWS_PACKAGE}
      -D CASES_DIR=${PROJECT_SOURCE_DIR}/tests/e2e/cases
      -D PYTHON=${KELM_PYTHON}
      -D CHECK_TEXTS=${CMAKE_CURRENT_SOURCE_DIR}/check_windows_texts.py
      -P ${CMAKE_CURRENT_SOURCE_DIR}/zip_test.cmake)
endif()
