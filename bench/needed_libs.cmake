# Writes the link words of libs_probe from a program's needed entries:
#   cmake -DREADELF=readelf -DPROGRAM=build/jsend -DOUT=file -P bench/needed_libs.cmake
# Each shared library the program names is linked by its file name even
# though the probe calls none of it; the C library and the loader, which
# `true` loads as well, are left to the compiler.
execute_process(COMMAND "${READELF}" -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "needed_libs: ${READELF} -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
set(words "-Wl,--no-as-needed")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" lib "${entry}")
  if(NOT lib MATCHES "^(libc\\.so|ld-linux)")
    string(APPEND words " -l:${lib}")
  endif()
endforeach()
string(APPEND words " -Wl,--as-needed\n")
file(WRITE "${OUT}" "${words}")
