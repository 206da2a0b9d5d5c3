# Builds the .deb from the build tree and checks that it holds the executable and the
# manual page under /usr.
#   cmake -D BUILD_DIR=... -D WORK_DIR=... -D CPACK=... -D DPKG_DEB=... -P package_test.cmake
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
foreach(path ./usr/bin/kelm ./usr/share/man/man1/kelm.1 ./usr/share/doc/kelm/README.md)
  string(FIND "${contents}" " ${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${path}:\n${contents}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
