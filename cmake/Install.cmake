# Installing kelm, its manual page and its examples, and packaging them as a .deb:
#   cmake --install build [--prefix DIR]
#   cd build && cpack -G DEB
# For Windows (a build with cmake/mingw-w64.cmake) the package is a zip of one folder,
# kelm-2.0-win64, holding kelm.exe, README.md, the manual page as text and the examples:
#   cd build-windows && cpack -G ZIP
if(WIN32)
  include(cmake/WindowsPackage.cmake)
  return()
endif()
include(GNUInstallDirs)

install(TARGETS kelm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/kelm.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.asm")

set(CPACK_PACKAGE_NAME kelm)
set(CPACK_PACKAGE_VENDOR "kelm maintainers")
set(CPACK_PACKAGE_CONTACT "kelm maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "cross-assembler for a small educational processor")
set(CPACK_PACKAGE_DESCRIPTION "kelm translates a source of the processor's assembly \
language into its binary image, and writes on request a listing and, when the source has \
errors, an error report.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_STRIP_FILES ON)
# The dependencies are read off the executable when the tool for it is at hand.
find_program(KELM_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KELM_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/[.]git$" "/build[^/]*/")
include(CPack)

if(KELM_BUILD_TESTS)
  # Install into a fresh prefix and assemble an installed example with the installed kelm.
  add_test(NAME install_into_a_prefix
    COMMAND ${CMAKE_COMMAND}
      -D BUILD_DIR=${PROJECT_BINARY_DIR}
      -D WORK_DIR=${PROJECT_BINARY_DIR}/install-test
      -D BINDIR=${CMAKE_INSTALL_BINDIR}
      -D MANDIR=${CMAKE_INSTALL_MANDIR}
      -D DOCDIR=${CMAKE_INSTALL_DOCDIR}
      -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
      -D EXPECTED_DIR=${PROJECT_SOURCE_DIR}/tests/e2e/cases/example_first/expected
      -P ${PROJECT_SOURCE_DIR}/cmake/install_test.cmake)
  find_program(KELM_DPKG_DEB dpkg-deb)
  if(KELM_DPKG_DEB)
    add_test(NAME package_as_deb
      COMMAND ${CMAKE_COMMAND}
        -D BUILD_DIR=${PROJECT_BINARY_DIR}
        -D WORK_DIR=${PROJECT_BINARY_DIR}/package-test
        -D CPACK=${CMAKE_CPACK_COMMAND}
        -D DPKG_DEB=${KELM_DPKG_DEB}
        -P ${PROJECT_SOURCE_DIR}/cmake/package_test.cmake)
  endif()
endif()
