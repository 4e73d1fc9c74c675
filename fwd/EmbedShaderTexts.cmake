# Script mode: writes the C++ source that holds the built-in HLSL texts as data.
#   cmake -DSOURCE_DIR=<fwd/shaders> -DOUTPUT=<file.cpp> -P EmbedShaderTexts.cmake
# Headers are SOURCE_DIR/*.h, served to includes under their file names; built-in effects are
# SOURCE_DIR/effects/*.fx, named by their file names without the extension. Texts are
# carried with CR LF line ends and a terminating zero that their byte counts leave out.

file(GLOB _headers LIST_DIRECTORIES false "${SOURCE_DIR}/*.h")
file(GLOB _effects LIST_DIRECTORIES false "${SOURCE_DIR}/effects/*.fx")
list(SORT _headers)
list(SORT _effects)

set(_data "")
set(_index 0)

# Appends the bytes of a file as an array named kText<index>; sets <size_var> to its size.
function(_embed_file path size_var)
  file(READ "${path}" _hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  if(NOT _bytes MATCHES "0x0d,")
    string(REPLACE "0x0a," "0x0d,0x0a," _bytes "${_bytes}")
  endif()
  string(LENGTH "${_bytes}" _length)
  math(EXPR _size "${_length} / 5")
  # Lines of 16 bytes keep the generated file readable (CMake's regex has no {n}).
  string(REPEAT "0x..," 16 _line)
  string(REGEX REPLACE "(${_line})" "\\1\n    " _bytes "${_bytes}")
  set(_data "${_data}const unsigned char kText${_index}[] = {\n    ${_bytes}0x00};\n" PARENT_SCOPE)
  set(${size_var} ${_size} PARENT_SCOPE)
endfunction()

set(_header_rows "")
foreach(_path IN LISTS _headers)
  get_filename_component(_name "${_path}" NAME)
  _embed_file("${_path}" _size)
  set(_header_rows "${_header_rows}    {\"${_name}\", reinterpret_cast<const char*>(kText${_index}), ${_size}u},\n")
  math(EXPR _index "${_index} + 1")
endforeach()

set(_effect_rows "")
foreach(_path IN LISTS _effects)
  get_filename_component(_name "${_path}" NAME_WE)
  _embed_file("${_path}" _size)
  set(_effect_rows "${_effect_rows}    {\"${_name}\", reinterpret_cast<const char*>(kText${_index}), ${_size}u},\n")
  math(EXPR _index "${_index} + 1")
endforeach()

set(_text "// Generated from fwd/shaders by EmbedShaderTexts.cmake; do not edit.
#include \"fwd/EmbeddedShaderTexts.h\"

namespace Orvane::Fwd {

namespace {
${_data}} // namespace

const EmbeddedShaderText kEmbeddedShaderHeaders[] = {
${_header_rows}    {nullptr, nullptr, 0u},
};

const EmbeddedShaderText kEmbeddedShaderEffects[] = {
${_effect_rows}    {nullptr, nullptr, 0u},
};

} // namespace Orvane::Fwd
")

# Rewritten only when the text changes, so an unchanged result compiles nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _old)
  if(_old STREQUAL _text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${_text}")
