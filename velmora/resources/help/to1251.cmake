# Copies one help source (UTF-8) as Windows-1251, the code page of a Russian
# compiled help file, and makes the page say so.
# cmake -DIN=<source> -DOUT=<target> -DICONV=<iconv> -P to1251.cmake
file(READ "${IN}" text)
string(REPLACE "charset=utf-8" "charset=windows-1251" text "${text}")
file(WRITE "${OUT}.utf8" "${text}")
execute_process(COMMAND "${ICONV}" -f UTF-8 -t CP1251 "${OUT}.utf8"
                OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
file(REMOVE "${OUT}.utf8")
if(failed)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Cannot convert ${IN} to Windows-1251")
endif()
