# The PostScript prolog that every PostScript document embeds: the program's own file in
# resources/, copied into include/.
set(prolog_source "${CMAKE_SOURCE_DIR}/resources/ZEVuduz4.ps")
set(prolog_target "${QUELARA_INSTALL_DIR}/include/ZEVuduz4.ps")
add_custom_command(
    OUTPUT "${prolog_target}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${prolog_source}" "${prolog_target}"
    DEPENDS "${prolog_source}"
    COMMENT "Copying the PostScript prolog"
    VERBATIM)
add_custom_target(postscript_prolog DEPENDS "${prolog_target}")
add_dependencies(reference_data postscript_prolog)
