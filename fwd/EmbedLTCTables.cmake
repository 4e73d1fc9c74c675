# Script mode: writes the C++ source that holds the two fitted area-light tables as data.
#   cmake -DSOURCE_DIR=<fwd/data> -DOUTPUT=<file.cpp> -P EmbedLTCTables.cmake

# Appends the bytes of SOURCE_DIR/<file> as the array <name> and its size <name>Size.
function(_embed_binary file name)
  file(READ "${SOURCE_DIR}/${file}" _hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(LENGTH "${_bytes}" _length)
  math(EXPR _size "${_length} / 5")
  string(REPEAT "0x..," 16 _line)
  string(REGEX REPLACE "(${_line})" "\\1\n    " _bytes "${_bytes}")
  set(_data "${_data}extern const unsigned char ${name}[] = {\n    ${_bytes}};\nextern const uint32_t ${name}Size = ${_size}u;\n\n"
      PARENT_SCOPE)
endfunction()

set(_data "")
_embed_binary(LTCTransformTable.dds kLTCTransformTableImage)
_embed_binary(LTCMagnitudeTable.dds kLTCMagnitudeTableImage)

file(WRITE "${OUTPUT}.tmp" "// Generated from fwd/data by EmbedLTCTables.cmake.\n#include <cstdint>\n\nnamespace Orvane::Fwd {\n\n${_data}} // namespace Orvane::Fwd\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
