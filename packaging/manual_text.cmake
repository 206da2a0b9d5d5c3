# Formats a manual page as it reads on Windows (groff's register windows set to 1) into
# plain UTF-8 text with a byte order mark and CR LF line ends. preconv (-k) hands groff
# the page's UTF-8 as characters; words are not hyphenated (HY=0); a warning of groff fails
# the page.
#   cmake -D GROFF=... -D PAGE=kelm.1 -D TEXT=kelm.txt -P manual_text.cmake
execute_process(COMMAND ${GROFF} -k -man -Tutf8 -ww -rwindows=1 -rHY=0 -P-cbou ${PAGE}
                OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff could not format ${PAGE}: ${warnings}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE ${TEXT} "${bom}${text}")
