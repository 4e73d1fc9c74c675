# orvane_generate_catalogue(<out-var> KIND node|importer FUNCTION <name> NAMESPACE <ns>
#                           DECLARED_IN <header> STAND_IN <class> STAND_IN_HEADER <header>
#                           DATA <file>)
# Generates the catalogue's table source from its data file at build time and appends the
# generated source to <out-var>.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(orvane_generate_catalogue out_var)
  cmake_parse_arguments(ARG "" "KIND;FUNCTION;NAMESPACE;DECLARED_IN;STAND_IN;STAND_IN_HEADER;DATA" "" ${ARGN})
  set(_script ${PROJECT_SOURCE_DIR}/cmake/generate_catalogue.py)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_FUNCTION}.cpp)
  add_custom_command(
    OUTPUT ${_out}
    COMMAND Python3::Interpreter ${_script} --kind ${ARG_KIND} --function ${ARG_FUNCTION}
            --namespace ${ARG_NAMESPACE} --declared-in ${ARG_DECLARED_IN} --stand-in ${ARG_STAND_IN}
            --stand-in-header ${ARG_STAND_IN_HEADER} ${ARG_DATA} ${_out}
    DEPENDS ${_script} ${ARG_DATA}
    COMMENT "Generating ${ARG_FUNCTION} from its data file"
    VERBATIM)
  set(${out_var} ${${out_var}} ${_out} PARENT_SCOPE)
endfunction()
