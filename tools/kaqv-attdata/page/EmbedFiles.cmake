# Turns text files into C++ character arrays, so that the tool carries its
# page's HTML, style and script and writes pages without any file beside it.
#
#   cmake -DOUT=Assets.cpp -DHEADER=Assets.h "-DFILES=a.html|b.css" "-DNAMES=kA|kB" -P EmbedFiles.cmake
#
# Each file becomes `extern const unsigned char NAME[]`, NUL-terminated, its bytes as they are.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" NAMES "${NAMES}")
list(LENGTH FILES _count)
math(EXPR _last "${_count} - 1")
set(_source "// Made by the tool's page/EmbedFiles.cmake from the files named below; edit those.\n#include \"${HEADER}\"\n\n")
set(_decls "// Made by the tool's page/EmbedFiles.cmake.\n#pragma once\n\n")
foreach(_i RANGE ${_last})
  list(GET FILES ${_i} _file)
  list(GET NAMES ${_i} _name)
  file(READ "${_file}" _hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  get_filename_component(_base "${_file}" NAME)
  string(APPEND _source "// ${_base}\nextern const unsigned char ${_name}[];\nconst unsigned char ${_name}[] = {\n${_bytes}0x00};\n\n")
  string(APPEND _decls "extern const unsigned char ${_name}[];  // ${_base}\n")
endforeach()
get_filename_component(_dir "${OUT}" DIRECTORY)
file(WRITE "${OUT}.tmp" "${_source}")
file(WRITE "${_dir}/${HEADER}.tmp" "${_decls}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(COPY_FILE "${_dir}/${HEADER}.tmp" "${_dir}/${HEADER}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp" "${_dir}/${HEADER}.tmp")
