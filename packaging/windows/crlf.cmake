# cmake -DIN=file -DOUT=file -P crlf.cmake: copies a text file with Windows
# line ends (CRLF), as Notepad and the like expect in a Windows package.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
