# SPDX-License-Identifier: Apache-2.0
# Writes OUTPUT, a C++ source holding each of FILES (a ;-list) as bytes, by file name:
#   cmake -DOUTPUT=<file.cpp> -DFILES=<a|b> -P EmbedFiles.cmake
# The program that serves them needs no files beside it.
string(REPLACE "|" ";" FILES "${FILES}")
set(body "// Generated from tools/web by cmake/EmbedFiles.cmake; do not edit.\n#include \"WebAssets.h\"\n\nnamespace {\n")
set(table "")
set(index 0)
foreach(file IN LISTS FILES)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  get_filename_component(name "${file}" NAME)
  string(APPEND body "const unsigned char kFile${index}[] = {${bytes}0x00};\n")
  string(APPEND table "    {\"${name}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "}  // namespace\n\nconst WebAsset kWebAssets[] = {\n${table}};\nconst size_t kWebAssetCount = ${index};\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
