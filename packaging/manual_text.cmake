# Formats the manual page as plain UTF-8 text with CR LF line ends, for Windows.
#   cmake -D GROFF=... -D PAGE=kelm.1 -D TEXT=kelm.txt -P manual_text.cmake
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff could not format ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
