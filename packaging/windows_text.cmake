# Copies a text file with Windows' line ends, CR LF, for the Windows package; with BOM=ON
# it begins with the UTF-8 byte order mark, by which Notepad (before Windows 10) tells
# UTF-8 from the ANSI code page.
#   cmake -D SOURCE=README.txt -D TEXT=.../README.txt [-D BOM=ON] -P windows_text.cmake
file(READ ${SOURCE} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
set(bom "")
if(BOM)
  string(ASCII 239 187 191 bom)
endif()
file(WRITE ${TEXT} "${bom}${text}")
